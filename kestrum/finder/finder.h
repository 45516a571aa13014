// CAbstractFinder: the resource picker, a modal dialog from which a host
// derives its own.
//
// It lists the resources of one type from two sources at once: the rows of
// the database Resource.mdb beside the host's executable (those that match
// the keyword box; the list's upper part) and the items of the local library
// given to the constructor (all of them; below the rows). The user picks
// one, may save it to a file, and ends the dialog with OK or a double click;
// the host then reads GetSelectedID. The finder changes neither source.
//
// A host's class overrides GetResourceType (the base class asks for type 0,
// which no resource has) and, as it needs, OnSelectItem (a preview inside
// the dialog, in m_staticIcon), OnInit and PreView. The base class maps
// nothing to the "Preview..." button (IDC_BTN_PREVIEW): a host that wants it
// maps the button in its own message map and calls PreView:
//
//     class CIconFinder : public CAbstractFinder {
//     public:
//         CIconFinder(CZELKestrum* pLib, DWORD dwID) : CAbstractFinder(pLib, dwID) {}
//     protected:
//         DWORD GetResourceType() override { return RESTYPE_ICON; }
//         void OnBtnPreview() { PreView(); }
//         DECLARE_MESSAGE_MAP()
//     };
//
//     BEGIN_MESSAGE_MAP(CIconFinder, CAbstractFinder)
//         ON_BN_CLICKED(IDC_BTN_PREVIEW, &CIconFinder::OnBtnPreview)
//     END_MESSAGE_MAP()
//
// IDs: an ID with its top bit set (0x80000000 and above) names an item of
// the library, any other the ID of a database row. GetResItem decides by
// that bit alone where it looks, and so who owns what it gives.
#pragma once

#include "afx/ado/ado.h"
#include "afx/afxwin.h"
#include "kestrum/model/library.h"

class AFX_EXT_CLASS CAbstractFinder : public CDialog {
public:
    // pLib is the host's library, which the finder reads and never changes;
    // null lists no library items. dwSelectedID is the ID in use: its row is
    // selected when listed, and GetSelectedID gives it back until the user
    // picks another (any ID that names no resource will do).
    CAbstractFinder(CZELKestrum* pLib, DWORD dwSelectedID, CWnd* pParent = nullptr);
    ~CAbstractFinder() override;

    // The ID of the row the list last reported a change of, be it selected
    // or deselected; the constructor's ID before any.
    DWORD GetSelectedID() const;

protected:
    // The resource with the ID. A library item stays the library's; an item
    // of a database row is new, and the caller deletes it. Null when there
    // is no such resource or the database cannot be read (before the first
    // database fill, for instance); nothing is shown then.
    CZELResItem* GetResItem(DWORD dwID);

    // The ResourceType the finder lists; 0 here.
    virtual DWORD GetResourceType();
    // A row's state changed (selected or not, focused or not), the ID is its
    // item data; GetSelectedID still gives the previous ID. Also runs while
    // the list fills, for the row of the constructor's ID, before that row's
    // name and keyword are set. Does nothing here.
    virtual void OnSelectItem(DWORD dwID);
    // Once the controls exist, before the first fill: what a derived class
    // sets here (m_strKeyword, say) the first fill uses. Does nothing here.
    virtual void OnInit();
    // Opens the selected resource in the web browser, through a temporary
    // file; silently nothing when no browser is registered, no row is
    // selected or the resource cannot be read.
    virtual void PreView();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Message handlers.
    void OnDblclkListRes(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemchangedListRes(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBtnQuery();
    void OnBtnSaveas();

    CStatic m_staticIcon;  // IDC_STATIC_ICON, for a derived class's preview
    CListCtrl m_listRes;   // IDC_LIST_RES
    CString m_strKeyword;  // the keyword filter of the database rows
    CImageList m_imageList;
    CZELKestrum* m_pLib;   // not owned
    _RecordsetPtr m_pRecordset; // created by the first database fill, then kept
    DWORD m_dwSelectedID;

private:
    // The library's items of the finder's type, from the top of the list.
    void UpdateListFromItems();
    // The matching database rows, from the top of the list (so above the
    // library's items); a failure shows a box and keeps the rows listed.
    void UpdateListFromDB();

    DECLARE_MESSAGE_MAP()
};
