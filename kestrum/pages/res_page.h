// CAbstractResPage: the property page that lists and edits the resources of
// one type in one store, the tab of both configuration sheets.
//
// The store is fixed at construction:
// - local mode edits a library in place (the local sheet's working copy);
//   its IDs show as "0x%X";
// - shared mode reads and writes the rows of RESTABLE in the Resource.mdb
//   beside the host's executable, through a recordset of the page's own,
//   opened by the first fill and kept for the page's life; its IDs show as
//   "%d". The keyword box filters these rows (by name or keyword, ignoring
//   case); in local mode it has no effect.
//
// The commands: Add (the item dialog, then the file read into a new
// resource), Modify (button or double click: name and keyword, and the
// content when a new file was chosen and could be read), Remove (after a
// Yes), Save as, Preview (the browser) and Query (the button, or Enter in
// the keyword box; Enter anywhere else on the page does nothing, so that it
// never presses the sheet's OK). Add, Modify and Remove change single rows;
// only Query fills the list again.
//
// A derived page (kestrum/pages/type_pages.h) names its type and title,
// shows the selected row inside the page (OnSelectItem) and adjusts the
// controls (OnInit). Made by dynamic creation, the page is a shared-mode
// page of type 0 titled "Unknown resource".
//
// Ownership: in local mode a fetched item is the library's; in shared mode
// every item the page fetches or makes is a new object that the command
// which got it deletes.
#pragma once

#include "afx/ado/ado.h"
#include "afx/afxwin.h"
#include "kestrum/lists/selected_resource.h"
#include "kestrum/model/library.h"

class CAbstractResPage : public CPropertyPage {
    DECLARE_DYNCREATE(CAbstractResPage)
public:
    // bShared: the shared database (pLib unused, null); otherwise the
    // library pLib, which the page edits and does not own.
    explicit CAbstractResPage(bool bShared = true, CZELKestrum* pLib = nullptr);
    ~CAbstractResPage() override;

    // The tab's title becomes GetResourceName(); called before the page is
    // added to its sheet.
    void SetPageTitle();

    // The ResourceType the page lists and adds; 0 here.
    virtual DWORD GetResourceType();
    // The tab's title; the text stays valid for the page's life. "Unknown
    // resource" here.
    virtual LPCSTR GetResourceName();
    // A row's state changed (it gained or lost the selection or the focus);
    // the ID is its item data. Does nothing here.
    virtual void OnSelectItem(DWORD dwID);
    // Once the controls exist and the list is filled. Does nothing here.
    virtual void OnInit();
    // Opens the selected resource in the web browser, through a temporary
    // file; silently nothing when no browser is registered, no row is
    // selected or the resource cannot be read.
    virtual void PreView();

    BOOL OnInitDialog() override;
    // Enter is the page's: in the keyword box it runs Query, anywhere else
    // on the page it does nothing.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The content as the database's long binary takes it: a byte array
    // (VT_ARRAY | VT_UI1), lower bound 0, a copy of every byte.
    static _variant_t MakeChunk(CByteArray& content);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    // Fills the list from the page's store: every item of the type in local
    // mode; in shared mode the rows of the type that match the keyword
    // filter, after a box in Chinese when the database cannot be read (the
    // rows listed before the failure stay).
    void UpdateList();
    // The resource with the ID, or null (no such resource; in shared mode
    // also a database that cannot be read, which shows nothing). See the
    // ownership rule above.
    CZELResItem* GetResItem(DWORD dwID);
    // Gives the item to the store, which assigns its ID: the library takes
    // it; in shared mode a row is added and the item stays the caller's.
    // FALSE after the failure message (shared mode).
    BOOL AddResItem(CZELResItem* pItem);
    // Shared mode: writes the item into the row of its ID (name, type,
    // keyword, content) / deletes the row. FALSE after the operation's
    // failure message, with the row as it was.
    BOOL ModifyRecord(CZELResItem* pItem);
    BOOL DeleteRecord(DWORD dwID);

    // The selected row's resource, fetched and freed by the page's rule.
    CSelectedResource Selection();

    // Message handlers.
    void OnBtnAdd();
    void OnBtnModify();
    void OnBtnPreview();
    void OnBtnQuery();
    void OnBtnRemove();
    void OnBtnSaveas();
    void OnItemchangedListRes(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkListRes(NMHDR* pNMHDR, LRESULT* pResult);
    // The icon or cursor the icon static shows is the page's; it goes with
    // the page's window.
    void OnDestroy() override;

    bool m_bShared;
    CImageList m_imageList;
    CZELKestrum* m_pLib;        // not owned; null in shared mode
    _RecordsetPtr m_pRecordset; // shared mode: opened by the first fill, then kept
    CStatic m_staticIcon;       // IDC_STATIC_ICON
    CListCtrl m_listRes;        // IDC_LIST_RES
    CString m_strKeyword;       // IDC_EDIT_KEYWORD: the filter of the rows

private:
    void UpdateListFromItems();
    void UpdateListFromDB();
    BOOL AddRecord(CZELResItem* pItem);
    // The end of a failed write: the pending edit abandoned (a failure of
    // that too is contained), the message shown; FALSE.
    BOOL WriteFailed(UINT nIDMessage);
    // Appends the row of a resource the page has just added.
    void AppendRow(DWORD dwID, const CString& strName, const CString& strKeyword);

    DECLARE_MESSAGE_MAP()
};
