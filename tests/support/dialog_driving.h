// Driving the module's dialogs and pages as a person would: their controls
// by number, the resource list's rows as a person reads them, clicks on
// rows and buttons, typing into the keyword box; and the tabs and buttons
// of a property sheet, with the page each tab shows.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "afx/ui/wnd_p.h"
#include "kestrum/res/resource.h"

// The control nID of a dialog or page.
inline QWidget* Control(const CWnd& dlg, int nID)
{
    return afx::internal::WidgetOf(dlg.GetDlgItem(nID));
}

inline CListCtrl* ListOf(const CWnd& dlg)
{
    return static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_LIST_RES));
}

inline QTableView* ViewOf(const CWnd& dlg)
{
    return qobject_cast<QTableView*>(Control(dlg, IDC_LIST_RES));
}

// The rows as a person reads them: "ID|Name|Keyword".
inline std::vector<std::string> Rows(const CWnd& dlg)
{
    std::vector<std::string> rows;
    CListCtrl* list = ListOf(dlg);
    for (int i = 0; i < list->GetItemCount(); ++i) {
        rows.push_back(std::string(list->GetItemText(i, 0)) + "|" + list->GetItemText(i, 1).GetString() + "|" +
                       list->GetItemText(i, 2).GetString());
    }
    return rows;
}

// Where a person sees the row, once the list shows what was filled.
inline QPoint RowPoint(const CWnd& dlg, int row)
{
    QCoreApplication::processEvents();
    QTableView* view = ViewOf(dlg);
    return view->visualRect(view->model()->index(row, 1)).center();
}

inline QPoint BelowTheRows(const CWnd& dlg)
{
    QCoreApplication::processEvents();
    QTableView* view = ViewOf(dlg);
    const int last = view->model()->rowCount() - 1;
    return QPoint(30, view->rowViewportPosition(last) + view->rowHeight(last) + 12);
}

inline void ClickRow(const CWnd& dlg, int row)
{
    QTest::mouseClick(ViewOf(dlg)->viewport(), Qt::LeftButton, {}, RowPoint(dlg, row));
}

inline void DoubleClickRow(const CWnd& dlg, int row)
{
    QTest::mouseDClick(ViewOf(dlg)->viewport(), Qt::LeftButton, {}, RowPoint(dlg, row));
}

inline void Click(const CWnd& dlg, int nID)
{
    QTest::mouseClick(Control(dlg, nID), Qt::LeftButton);
}

// Types the text into the keyword box in place of what it held.
inline void TypeInKeywordBox(const CWnd& dlg, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(Control(dlg, IDC_EDIT_KEYWORD));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The same, then Enter.
inline void TypeKeyword(const CWnd& dlg, const QString& text)
{
    TypeInKeywordBox(dlg, text);
    QTest::keyClick(Control(dlg, IDC_EDIT_KEYWORD), Qt::Key_Return);
}

// A property sheet as its modal widget shows it.
class SheetView {
public:
    explicit SheetView(QWidget* sheet) : m_sheet(sheet) {}

    QWidget* Widget() const { return m_sheet; }
    QTabWidget* Tabs() const { return m_sheet->findChild<QTabWidget*>(); }
    std::vector<std::string> TabTitles() const
    {
        std::vector<std::string> titles;
        for (int i = 0; i < Tabs()->count(); ++i)
            titles.push_back(Tabs()->tabText(i).toStdString());
        return titles;
    }
    // Clicks the tab, as a person changes pages.
    void ShowTab(int index) const
    {
        QTabBar* bar = Tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCoreApplication::processEvents();
    }
    // The page the current tab shows (made when its tab was first shown).
    CWnd& Page() const
    {
        QWidget* container = Tabs()->currentWidget();
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (HWND hWnd = afx::internal::HandleOf(child))
                return *CWnd::FromHandle(hWnd);
        }
        static CWnd none;
        ADD_FAILURE() << "the tab shows no page";
        return none;
    }
    // A button of the sheet: IDOK, IDCANCEL, ID_APPLY_NOW.
    QAbstractButton* Button(int nID) const
    {
        CWnd* sheet = CWnd::FromHandle(afx::internal::HandleOf(m_sheet));
        return qobject_cast<QAbstractButton*>(afx::internal::WidgetOf(sheet->GetDlgItem(nID)));
    }
    void ClickButton(int nID) const { QTest::mouseClick(Button(nID), Qt::LeftButton); }

private:
    QWidget* m_sheet;
};
