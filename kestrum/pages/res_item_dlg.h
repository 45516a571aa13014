// CResItemDlg: the item properties dialog, in which the user gives a
// resource its file, name and keywords. The resource page runs it for Add
// (a file must be chosen: OK stays disabled until Browse has found one) and
// for Modify (name and keywords come preset; a new file is optional). It
// only collects the three texts; the page reads them after OK.
#pragma once

#include "afx/afxwin.h"

class CResItemDlg : public CDialog {
public:
    // nType is the calling page's ResourceType; it chooses the file filter.
    CResItemDlg(int nType, BOOL bModify, CWnd* pParent = nullptr);

    int m_nType;
    BOOL m_bModify;
    CString m_strFile;    // IDC_EDIT_FILE (read-only: set by Browse)
    CString m_strKeyword; // IDC_EDIT_KEYWORD
    CString m_strName;    // IDC_EDIT_NAME

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnBtnBrowse();

    DECLARE_MESSAGE_MAP()
};

// The string of the open dialog's filter for files of the type: a table
// entry per resource type, and "All file(*.*)" for any other code.
UINT FileFilterStringOf(int nType);
