// CFileDialog: the modal dialog in which the user chooses a file to open or
// a name to save under.
//
// It is Qt's own file dialog, never the desktop's native one, so that it
// looks and behaves the same everywhere and a test can drive it. The filter
// is the MFC one: pairs of a description and its patterns, each part
// followed by a bar and the whole ended by a second bar, patterns within a
// pair separated by semicolons:
//
//     "Icon file(*.ico)|*.ico|All files(*.*)|*.*||"
//
// A save dialog with OFN_OVERWRITEPROMPT asks before an existing file is
// replaced, and only then; an open dialog with OFN_FILEMUSTEXIST accepts
// only existing files (without it, as on Windows, any name). The chosen path
// is absolute; a name typed without an extension gets lpszDefExt.
#pragma once

#include "afx/ui/dialog.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

// What the dialog starts with; a host may adjust it before DoModal.
struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    LPCSTR lpstrFilter;     // bar-separated pairs (see above); null for none
    DWORD nFilterIndex;     // the pair shown first, from 1; the one chosen afterwards
    LPCSTR lpstrInitialDir; // null: the current folder
    LPCSTR lpstrTitle;      // null: "Open" or "Save As"
    DWORD Flags;
    LPCSTR lpstrDefExt;     // without its dot
};

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    ~CFileDialog() override;

    // IDOK when a file was chosen, IDCANCEL otherwise; -1 without a widget
    // application.
    INT_PTR DoModal() override;

    // The chosen file's full path, its name, its extension (without the
    // dot) and its name without the extension; empty before a choice.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    OPENFILENAME m_ofn;

private:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    CString m_strDefExt;
    CString m_strFileName; // the name the dialog starts with
    CString m_strPathName; // the chosen file
};
