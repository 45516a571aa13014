// The module's dialog templates, read back through the resource search as
// the dialog builder reads them, against the rows they must hold, and made
// into real dialogs whose controls a person visits with the Tab key.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/core/dialog_template.h"
#include "kestrum/kestrum.h"
#include "tests/support/modal.h"

namespace {

struct ControlRow {
    int id;
    std::string cls;
    std::string text;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

struct TemplateRow {
    UINT id;
    bool extended;
    std::string caption;
    short cx, cy;
    DWORD style;
    std::string font;
    WORD points;
    BYTE charSet;
    std::vector<ControlRow> controls;
};

constexpr DWORD kEdit = 0x50810080;
constexpr DWORD kDefault = 0x50010001;
constexpr DWORD kPush = 0x50010000;
constexpr DWORD kList = 0x5001800D;
constexpr DWORD kGroup = 0x50000007;
constexpr DWORD kIcon = 0x50000003;
constexpr DWORD kLabel = 0x50020000;

const std::vector<TemplateRow> kTemplates = {
    {6004, true, "Resource page", 229, 212, 0x48C00040, "System", 9, 1,
     {
         {6108, "EDIT", "", 156, 106, 65, 12, kEdit, 0},
         {6106, "BUTTON", "Query", 176, 125, 45, 14, kDefault, 0},
         {6103, "BUTTON", "Add...", 168, 7, 50, 14, kPush, 0},
         {6107, "BUTTON", "Remove", 168, 24, 50, 14, kPush, 0},
         {6105, "BUTTON", "Modify...", 168, 41, 50, 14, kPush, 0},
         {6110, "SysListView32", "List1", 7, 7, 140, 195, kList, 0x200},
         {6112, "BUTTON", "Preview", 155, 143, 67, 61, kGroup, 0},
         {6111, "STATIC", "", 169, 161, 20, 20, kIcon, 0},
         {-1, "STATIC", "Keyword", 156, 96, 33, 8, kLabel, 0},
         {6101, "BUTTON", "Save as...", 168, 58, 50, 14, kPush, 0},
         {6100, "BUTTON", "Preview", 168, 75, 50, 14, kPush, 0},
     }},
    {6006, false, "System shared resource", 187, 92, 0x80C800C0, "System", 10, 0,
     {
         {6109, "EDIT", "", 52, 27, 128, 12, kEdit, 0},
         {6108, "EDIT", "", 52, 47, 128, 12, kEdit, 0},
         {6104, "BUTTON", "Browse...", 144, 7, 36, 12, kPush, 0},
         {1, "BUTTON", "Ok", 80, 73, 45, 12, kDefault, 0},
         {2, "BUTTON", "Cancel", 135, 73, 45, 12, kPush, 0},
         {-1, "STATIC", "Name:", 7, 28, 41, 8, kLabel, 0},
         {-1, "STATIC", "Keywords:", 7, 49, 41, 8, kLabel, 0},
         {-1, "STATIC", "File:", 7, 7, 15, 8, kLabel, 0},
         {6102, "EDIT", "", 52, 7, 85, 12, 0x50810880, 0},
     }},
    {6024, true, "Find resouce", 246, 202, 0x80C800C0, "System", 9, 1,
     {
         {6108, "EDIT", "", 182, 64, 57, 12, kEdit, 0},
         {6106, "BUTTON", "Query", 194, 81, 45, 14, kDefault, 0},
         {6110, "SysListView32", "List1", 7, 7, 157, 165, kList, 0x200},
         {6112, "BUTTON", "Preview", 172, 110, 67, 61, kGroup, 0},
         {6111, "STATIC", "", 194, 129, 20, 20, kIcon, 0},
         {-1, "STATIC", "Keyword:", 183, 52, 33, 8, kLabel, 0},
         {6101, "BUTTON", "Save as...", 189, 7, 50, 14, kPush, 0},
         {6100, "BUTTON", "Preview...", 189, 27, 50, 14, kPush, 0},
         {2, "BUTTON", "Cancel", 189, 181, 50, 14, kPush, 0},
         {1, "BUTTON", "Ok", 133, 181, 50, 14, kPush, 0},
     }},
};

ControlRow RowOf(const AFX_DLGITEMTEMPLATE& item)
{
    return ControlRow{item.nID, item.lpszClass, item.lpszText, item.x, item.y, item.cx, item.cy, item.dwStyle,
                      item.dwExStyle};
}

bool operator==(const ControlRow& a, const ControlRow& b)
{
    return a.id == b.id && a.cls == b.cls && a.text == b.text && a.x == b.x && a.y == b.y && a.cx == b.cx &&
           a.cy == b.cy && a.style == b.style && a.exStyle == b.exStyle;
}

void PrintTo(const ControlRow& r, std::ostream* os)
{
    *os << "{" << r.id << ", " << r.cls << ", \"" << r.text << "\", " << r.x << ", " << r.y << ", " << r.cx << ", "
        << r.cy << ", 0x" << std::hex << r.style << ", 0x" << r.exStyle << std::dec << "}";
}

TEST(ModuleTemplates, EachTemplateHoldsItsRowsInTabOrder)
{
    for (const TemplateRow& expected : kTemplates) {
        SCOPED_TRACE(expected.id);
        const AFX_RESOURCE* resource = AfxFindResource(expected.id, RT_DIALOG);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(AfxFindResourceHandle(expected.id, RT_DIALOG), GetModuleHandle("libkestrum.so"));
        ASSERT_EQ(resource->nSize, sizeof(AFX_DLGTEMPLATE));
        const auto& dialog = *static_cast<const AFX_DLGTEMPLATE*>(resource->pData);

        EXPECT_EQ(static_cast<bool>(dialog.bExtended), expected.extended);
        EXPECT_EQ(std::string(dialog.lpszCaption), expected.caption);
        EXPECT_EQ(dialog.x, 0);
        EXPECT_EQ(dialog.y, 0);
        EXPECT_EQ(dialog.cx, expected.cx);
        EXPECT_EQ(dialog.cy, expected.cy);
        EXPECT_EQ(dialog.dwStyle, expected.style);
        EXPECT_EQ(dialog.dwExStyle, 0u);
        EXPECT_EQ(dialog.dwHelpID, 0u);
        EXPECT_EQ(std::string(dialog.lpszTypeface), expected.font);
        EXPECT_EQ(dialog.wPointSize, expected.points);
        EXPECT_EQ(dialog.wWeight, 0);
        EXPECT_EQ(dialog.bItalic, 0);
        EXPECT_EQ(dialog.bCharSet, expected.charSet);

        ASSERT_EQ(dialog.nItems, expected.controls.size());
        for (UINT i = 0; i < dialog.nItems; ++i) {
            EXPECT_EQ(RowOf(dialog.pItems[i]), expected.controls[i]) << "control " << i + 1;
            EXPECT_EQ(dialog.pItems[i].dwHelpID, 0u) << "control " << i + 1;
        }
    }
}

// What the rows mean to a person: every control is a visible child, each
// dialog has one default button (Query in the page and the finder, OK in
// the item dialog), and only edit boxes, buttons and lists take the focus.
TEST(ModuleTemplates, StylesSayWhatTheControlsAre)
{
    const std::vector<std::pair<UINT, int>> defaults = {{6004, 6106}, {6006, 1}, {6024, 6106}};
    for (const auto& [id, defaultButton] : defaults) {
        const AFX_RESOURCE* resource = AfxFindResource(id, RT_DIALOG);
        ASSERT_NE(resource, nullptr);
        const auto& dialog = *static_cast<const AFX_DLGTEMPLATE*>(resource->pData);
        std::vector<int> defaultButtons;
        for (UINT i = 0; i < dialog.nItems; ++i) {
            const AFX_DLGITEMTEMPLATE& item = dialog.pItems[i];
            EXPECT_EQ(item.dwStyle & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
            const std::string cls = item.lpszClass;
            const bool isButton = cls == "BUTTON" && (item.dwStyle & BS_TYPEMASK) != BS_GROUPBOX;
            if (isButton && (item.dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                defaultButtons.push_back(item.nID);
            const bool takesFocus = isButton || cls == "EDIT" || cls == "SysListView32";
            EXPECT_EQ((item.dwStyle & WS_TABSTOP) != 0, takesFocus) << id << " control " << i + 1;
        }
        EXPECT_EQ(defaultButtons, std::vector<int>{defaultButton}) << id;
    }
}

// Where the focus goes at each Tab from the window's first control with a
// tab stop: the controls' numbers, count of them.
std::vector<int> TabOrder(int count)
{
    std::vector<int> visited;
    for (int i = 0; i < count; ++i) {
        CWnd* focus = CWnd::GetFocus();
        visited.push_back(focus ? focus->GetDlgCtrlID() : 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return visited;
}

// The item dialog and the finder as dialogs, the page on a property sheet,
// as the module shows them: Tab visits the controls in template order and
// passes over the labels, the group box and the icon area, then starts
// again (from the page: out of it, on to the sheet).
TEST(ModuleTemplates, TabVisitsTheControlsInTemplateOrderSkippingThoseWithoutATabStop)
{
    TestApplication();
    const std::vector<std::pair<UINT, std::vector<int>>> dialogs = {
        {6006, {6109, 6108, 6104, 1, 2, 6102, 6109}},
        {6024, {6108, 6106, 6110, 6101, 6100, 2, 1, 6108}},
    };
    for (const auto& dialog : dialogs) {
        // Named, not bound: the handler below captures them.
        const UINT id = dialog.first;
        const std::vector<int>& expected = dialog.second;
        CDialog dlg(id);
        std::vector<int> visited;
        ModalScript script;
        script.Then([&](QWidget*) {
            visited = TabOrder(static_cast<int>(expected.size()));
            dlg.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << id;
        EXPECT_EQ(visited, expected) << id;
    }

    CPropertySheet sheet("Resource config");
    CPropertyPage page(6004);
    sheet.AddPage(&page);
    std::vector<int> visited;
    bool leftThePage = false;
    ModalScript script;
    script.Then([&](QWidget*) {
        page.GetDlgItem(6108)->SetFocus();
        visited = TabOrder(8);
        CWnd* focus = CWnd::GetFocus();
        leftThePage = !focus || focus->GetParent() != &page;
        sheet.EndDialog(IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(visited, (std::vector<int>{6108, 6106, 6103, 6107, 6105, 6110, 6101, 6100}));
    EXPECT_TRUE(leftThePage);
}

} // namespace
