// Dialog templates of the framework's tests (not the module's): a dialog with
// a control of every kind the builder makes, and two property pages. Tests
// register them as the host's resources for as long as they need them.
#pragma once

#include <QString>

#include "afx/core/dialog_template.h"
#include "afx/core/module.h"
#include "afx/ui/message_box.h"
#include "tests/support/rendering.h"

namespace sample {

constexpr UINT IDD_SAMPLE = 9001;
constexpr UINT IDD_PAGE_SEARCH = 9101;
constexpr UINT IDD_PAGE_NOTES = 9102;

enum : int {
    IDC_NAME = 101,
    IDC_PASSWORD,
    IDC_CODE,
    IDC_PREVIEW_GROUP,
    IDC_PICTURE,
    IDC_APPLY,
    IDC_BROWSE,
    IDC_LIST,
    IDC_HIDDEN,
    IDC_KEYWORD = 201,
    IDC_QUERY,
    IDC_NOTE = 301,
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;

// Labels before their boxes, one after its box on the same line (Code:),
// a group box framing an icon, a disabled button, a hidden box, a list.
inline const AFX_DLGITEMTEMPLATE kSampleItems[] = {
    {IDC_STATIC, "STATIC", "&Name:", 7, 9, 40, 8, kLabel, 0, 0},
    {IDC_NAME, "EDIT", "", 52, 7, 80, 12, kEdit, 0, 0},
    {IDC_STATIC, "STATIC", "Pass&word:", 7, 27, 40, 8, kLabel, 0, 0},
    {IDC_PASSWORD, "EDIT", "", 52, 25, 80, 12, kEdit | ES_PASSWORD, 0, 0},
    {IDC_CODE, "EDIT", "", 52, 43, 80, 12, kEdit | ES_READONLY, 0, 0},
    {IDC_STATIC, "STATIC", "Code:", 7, 45, 40, 8, kLabel, 0, 0},
    {IDC_PREVIEW_GROUP, "BUTTON", "Preview", 140, 7, 53, 50, kChild | BS_GROUPBOX, 0, 0},
    {IDC_PICTURE, "STATIC", "", 150, 20, 20, 20, kChild | SS_ICON, 0, 0},
    {IDC_APPLY, "BUTTON", "&Apply", 140, 62, 53, 14, kChild | WS_TABSTOP | WS_DISABLED, 0, 0},
    {IDC_BROWSE, "BUTTON", "&Browse...", 140, 80, 53, 14, kChild | WS_TABSTOP, 0, 0},
    {IDC_LIST, "SysListView32", "List1", 7, 62, 125, 30, kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT,
     WS_EX_CLIENTEDGE, 0},
    {IDOK, "BUTTON", "OK", 86, 99, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
    {IDCANCEL, "BUTTON", "Cancel", 143, 99, 50, 14, kChild | WS_TABSTOP, 0, 0},
    {IDC_HIDDEN, "EDIT", "", 7, 99, 20, 12, WS_CHILD | WS_BORDER | WS_TABSTOP, 0, 0},
};

inline const AFX_DLGTEMPLATE kSampleDialog = {
    FALSE, "Sample properties", 0, 0, 200, 120, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,     0,                   "System", 9, 0, 0, 1, kSampleItems, sizeof kSampleItems / sizeof kSampleItems[0]};

// A page whose Query is its default push button, as a resource page's is.
inline const AFX_DLGITEMTEMPLATE kSearchItems[] = {
    {IDC_STATIC, "STATIC", "&Keyword", 7, 9, 40, 8, kLabel, 0, 0},
    {IDC_KEYWORD, "EDIT", "", 50, 7, 80, 12, kEdit, 0, 0},
    {IDC_QUERY, "BUTTON", "Query", 135, 7, 40, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
};

inline const AFX_DLGTEMPLATE kSearchPage = {
    TRUE, "Search", 0, 0, 180, 80, WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT, 0, 0, "System", 9, 0, 0, 1,
    kSearchItems, sizeof kSearchItems / sizeof kSearchItems[0]};

inline const AFX_DLGITEMTEMPLATE kNotesItems[] = {
    {IDC_NOTE, "EDIT", "", 7, 7, 100, 12, kEdit, 0, 0},
};

inline const AFX_DLGTEMPLATE kNotesPage = {
    TRUE, "Notes", 0, 0, 150, 60, WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT, 0, 0, "System", 9, 0, 0, 1,
    kNotesItems, sizeof kNotesItems / sizeof kNotesItems[0]};

inline const AFX_RESOURCE kResources[] = {
    {RT_DIALOG, IDD_SAMPLE, &kSampleDialog, sizeof kSampleDialog},
    {RT_DIALOG, IDD_PAGE_SEARCH, &kSearchPage, sizeof kSearchPage},
    {RT_DIALOG, IDD_PAGE_NOTES, &kNotesPage, sizeof kNotesPage},
    {RT_STRING, 9200, "Page &title", 12},
};

// The sample dialogs as the host's resources while the object lives.
class Resources {
public:
    Resources() { AfxRegisterResources(AfxGetResourceHandle(), kResources, sizeof kResources / sizeof kResources[0]); }
    ~Resources() { AfxUnregisterResources(AfxGetResourceHandle()); }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;
};

// Where a test keeps a picture it rendered, in the build tree, for a person
// to look at.
using ::ArtifactPath;

} // namespace sample
