#include "kestrum/res/templates.h"

#include <iterator>

#include "afx/ui/message_box.h"
#include "kestrum/res/resource.h"

namespace {

// Every control is a visible child window; these are the rest of the
// styles the three dialogs use.
constexpr DWORD kControl = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kControl | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kReadOnlyEdit = kEdit | ES_READONLY;
constexpr DWORD kPushButton = kControl | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefaultButton = kControl | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kGroupBox = kControl | BS_GROUPBOX;
constexpr DWORD kIconStatic = kControl | SS_ICON;
constexpr DWORD kLabel = kControl | WS_GROUP | SS_LEFT;
constexpr DWORD kResourceList =
    kControl | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;

constexpr DWORD kPageStyle = WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT;
constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

constexpr BYTE kDefaultCharSet = 1;

// Controls in template order, which is the tab order:
// number, class, text, x, y, width, height (dialog units), style, extended style.
const AFX_DLGITEMTEMPLATE kResPageItems[] = {
    {IDC_EDIT_KEYWORD, "EDIT", "", 156, 106, 65, 12, kEdit, 0, 0},
    {IDC_BTN_QUERY, "BUTTON", "Query", 176, 125, 45, 14, kDefaultButton, 0, 0},
    {IDC_BTN_ADD, "BUTTON", "Add...", 168, 7, 50, 14, kPushButton, 0, 0},
    {IDC_BTN_REMOVE, "BUTTON", "Remove", 168, 24, 50, 14, kPushButton, 0, 0},
    {IDC_BTN_MODIFY, "BUTTON", "Modify...", 168, 41, 50, 14, kPushButton, 0, 0},
    {IDC_LIST_RES, "SysListView32", "List1", 7, 7, 140, 195, kResourceList, WS_EX_CLIENTEDGE, 0},
    {IDC_PREVIEW_BOX, "BUTTON", "Preview", 155, 143, 67, 61, kGroupBox, 0, 0},
    {IDC_STATIC_ICON, "STATIC", "", 169, 161, 20, 20, kIconStatic, 0, 0},
    {IDC_STATIC, "STATIC", "Keyword", 156, 96, 33, 8, kLabel, 0, 0},
    {IDC_BTN_SAVEAS, "BUTTON", "Save as...", 168, 58, 50, 14, kPushButton, 0, 0},
    {IDC_BTN_PREVIEW, "BUTTON", "Preview", 168, 75, 50, 14, kPushButton, 0, 0},
};

const AFX_DLGITEMTEMPLATE kResItemItems[] = {
    {IDC_EDIT_NAME, "EDIT", "", 52, 27, 128, 12, kEdit, 0, 0},
    {IDC_EDIT_KEYWORD, "EDIT", "", 52, 47, 128, 12, kEdit, 0, 0},
    {IDC_BTN_BROWSE, "BUTTON", "Browse...", 144, 7, 36, 12, kPushButton, 0, 0},
    {IDOK, "BUTTON", "Ok", 80, 73, 45, 12, kDefaultButton, 0, 0},
    {IDCANCEL, "BUTTON", "Cancel", 135, 73, 45, 12, kPushButton, 0, 0},
    {IDC_STATIC, "STATIC", "Name:", 7, 28, 41, 8, kLabel, 0, 0},
    {IDC_STATIC, "STATIC", "Keywords:", 7, 49, 41, 8, kLabel, 0, 0},
    {IDC_STATIC, "STATIC", "File:", 7, 7, 15, 8, kLabel, 0, 0},
    {IDC_EDIT_FILE, "EDIT", "", 52, 7, 85, 12, kReadOnlyEdit, 0, 0},
};

// Enter in the keyword box or the list runs Query, the default button,
// rather than closing the finder with OK.
const AFX_DLGITEMTEMPLATE kFinderItems[] = {
    {IDC_EDIT_KEYWORD, "EDIT", "", 182, 64, 57, 12, kEdit, 0, 0},
    {IDC_BTN_QUERY, "BUTTON", "Query", 194, 81, 45, 14, kDefaultButton, 0, 0},
    {IDC_LIST_RES, "SysListView32", "List1", 7, 7, 157, 165, kResourceList, WS_EX_CLIENTEDGE, 0},
    {IDC_PREVIEW_BOX, "BUTTON", "Preview", 172, 110, 67, 61, kGroupBox, 0, 0},
    {IDC_STATIC_ICON, "STATIC", "", 194, 129, 20, 20, kIconStatic, 0, 0},
    {IDC_STATIC, "STATIC", "Keyword:", 183, 52, 33, 8, kLabel, 0, 0},
    {IDC_BTN_SAVEAS, "BUTTON", "Save as...", 189, 7, 50, 14, kPushButton, 0, 0},
    {IDC_BTN_PREVIEW, "BUTTON", "Preview...", 189, 27, 50, 14, kPushButton, 0, 0},
    {IDCANCEL, "BUTTON", "Cancel", 189, 181, 50, 14, kPushButton, 0, 0},
    {IDOK, "BUTTON", "Ok", 133, 181, 50, 14, kPushButton, 0, 0},
};

} // namespace

// Extended templates carry the font's weight (0: the default), italic flag
// and character set; the classic one has none of them.
const AFX_DLGTEMPLATE g_dlgResPage = {
    TRUE, "Resource page", 0, 0, 229, 212, kPageStyle, 0, 0, "System", 9, 0, FALSE, kDefaultCharSet,
    kResPageItems, static_cast<UINT>(std::size(kResPageItems)),
};

const AFX_DLGTEMPLATE g_dlgResItem = {
    FALSE, "System shared resource", 0, 0, 187, 92, kModalStyle, 0, 0, "System", 10, 0, FALSE, 0,
    kResItemItems, static_cast<UINT>(std::size(kResItemItems)),
};

const AFX_DLGTEMPLATE g_dlgFinder = {
    TRUE, "Find resouce", 0, 0, 246, 202, kModalStyle, 0, 0, "System", 9, 0, FALSE, kDefaultCharSet,
    kFinderItems, static_cast<UINT>(std::size(kFinderItems)),
};
