/*
 * Runs CDialog as a modal Qt dialog. DoModal finds the template, builds a DialogWidget with its
 * controls, attaches that widget as the CDialog's window, calls OnInitDialog and then blocks in
 * RunModal. EndDialog records the result and closes the widget, and the message map routes IDOK
 * and IDCANCEL to OnOK and OnCancel. The focus and default-button helpers work directly on the
 * widgets found through the window handles.
 */
#include "afx/ui/dialog.h"

#include <QApplication>
#include <QPushButton>

#include "afx/ui/dialog_builder_p.h"
#include "afx/ui/dialog_widget_p.h"
#include "afx/ui/qt_text_p.h"
#include "afx/ui/window_handles_p.h"

using namespace afx::internal;

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

namespace {

// The first control with a tab stop that can take the focus now.
QWidget* FirstTabStop(QWidget* pDialog)
{
    // Walks the focus chain once round from the dialog, in the tab order the builder set. isHidden
    // is used rather than isVisible, so controls still count before the dialog is shown.
    for (QWidget* widget = pDialog->nextInFocusChain(); widget && widget != pDialog;
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden() &&
            pDialog->isAncestorOf(widget))
            return widget;
    }
    return nullptr;
}

} // namespace

CDialog::CDialog() : CDialog(0, nullptr) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd),
      m_nModalResult(-1)
{
}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal()
{
    // A CDialog that already has a window, or a process whose application object is not a
    // QApplication, gets -1.
    if (m_hWnd || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return -1;
    UINT nIDTemplate = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(m_lpszTemplateName));
    const AFX_DLGTEMPLATE* dlgTemplate = FindDialogTemplate(nIDTemplate);
    if (!dlgTemplate)
        return -1;
    EnsureKeyTranslation();

    // The QPointer becomes null if the widget is deleted during OnInitDialog, and the check below
    // relies on that.
    QPointer<DialogWidget> dialog = new DialogWidget(ModalParent(m_pParentWnd));
    dialog->setWindowTitle(FromAnsi(dlgTemplate->lpszCaption));
    dialog->setWindowFlag(Qt::WindowCloseButtonHint, (dlgTemplate->dwStyle & WS_SYSMENU) != 0);
    // true marks the surface as top level, so the builder makes the first BS_DEFPUSHBUTTON the
    // default button.
    BuildDialog(*dlgTemplate, dialog, true);
    Attach(RegisterWindow(dialog, 0, dlgTemplate->dwStyle, dlgTemplate->dwExStyle));
    WndAccess::SetOwnsWindow(this, TRUE);
    // Resetting the result keeps a value from an earlier run from being taken as this run's
    // result.
    m_nModalResult = -1;

    // The focus goes to the first tab stop only when OnInitDialog returns TRUE and the widget
    // still exists.
    if (OnInitDialog() && dialog) {
        if (QWidget* first = FirstTabStop(dialog))
            first->setFocus(Qt::TabFocusReason);
    }
    int result = RunModal(dialog);
    // A result given to EndDialog wins; otherwise DoModal returns what RunModal returned.
    return m_nModalResult != -1 ? m_nModalResult : result;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    // Only a DialogWidget can be ended; without one, only m_nModalResult changes.
    if (auto* dialog = dynamic_cast<DialogWidget*>(WidgetOf(this)))
        dialog->done(nResult);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    QWidget* widget = WidgetOf(this);
    DialogUnits units = DialogUnitsOf(widget ? widget->font() : QApplication::font());
    // The edges are converted separately, so rectangles that touch in dialog units still touch in
    // pixels. For example, with baseX 7 and baseY 16, (10,20)-(60,34) becomes (18,40)-(105,68).
    QRect pixels =
        units.ToPixels(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
    *lpRect = RECT{pixels.left(), pixels.top(), pixels.left() + pixels.width(), pixels.top() + pixels.height()};
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (QWidget* widget = WidgetOf(pWndCtrl))
        widget->setFocus(Qt::TabFocusReason);
}

void CDialog::SetDefID(UINT nID)
{
    // button is null when nID names no push button, and then the loop clears the default from
    // every button.
    auto* button = qobject_cast<QPushButton*>(WidgetOf(GetDlgItem(static_cast<int>(nID))));
    if (QWidget* dialog = WidgetOf(this)) {
        for (QPushButton* other : dialog->findChildren<QPushButton*>())
            other->setDefault(other == button);
    }
}

DWORD CDialog::GetDefID() const
{
    QWidget* dialog = WidgetOf(this);
    if (!dialog)
        return 0;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // The first default button found in findChildren order is the one reported.
        if (button->isDefault())
            return static_cast<DWORD>(CWnd::FromHandle(WindowAt(button))->GetDlgCtrlID());
    }
    return 0;
}
