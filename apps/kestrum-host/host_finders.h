// The sample host's finders, derived from the module's CAbstractFinder as a
// host derives them: each names its resource type, maps "Preview..." to
// PreView in its own message map, and shows the selected resource inside
// the dialog as its type allows.
#pragma once

#include <memory>

#include "afx/afxwin.h"
#include "kestrum/kestrum.h"

// The finder of one type, with "Preview..." working; no picture of its own
// (video, Flash movies, HTML content).
class CHostFinder : public CAbstractFinder {
public:
    CHostFinder(DWORD dwType, CZELKestrum* pLib, DWORD dwSelectedID);

protected:
    DWORD GetResourceType() override;
    void OnBtnPreview();

    // The item of the ID, or null; database items are deleted with it.
    class CFetched {
    public:
        CFetched(CHostFinder& finder, DWORD dwID);
        ~CFetched();
        CFetched(const CFetched&) = delete;
        CFetched& operator=(const CFetched&) = delete;
        CZELResItem* operator->() const { return m_pItem; }
        const CZELResItem& operator*() const { return *m_pItem; }
        explicit operator bool() const { return m_pItem != nullptr; }

    private:
        CZELResItem* m_pItem;
        bool m_bOwned;
    };

    DECLARE_MESSAGE_MAP()

private:
    DWORD m_dwType;
};

// Icons and cursors: the selected one shows in the icon area.
class CIconFinder : public CHostFinder {
public:
    CIconFinder(DWORD dwType, CZELKestrum* pLib, DWORD dwSelectedID);
    ~CIconFinder() override;

protected:
    void OnSelectItem(DWORD dwID) override;

private:
    HICON m_hShown = nullptr; // the icon area's; freed when replaced
};

// Pictures and GIF animations: the selected one is drawn, scaled, into 60
// by 50 pixels where the icon area is.
class CPictureFinder : public CHostFinder {
public:
    using CHostFinder::CHostFinder;

protected:
    // The icon area becomes the picture's rectangle, hidden.
    void OnInit() override;
    // Draws the picture at once, and keeps it for the dialog's own painting:
    // the row in use is selected while the dialog is made, before it shows,
    // and what is drawn on a window before it shows is not seen.
    void OnSelectItem(DWORD dwID) override;
    void OnPaint() override;

    DECLARE_MESSAGE_MAP()

private:
    CRect PictureRect() const;
    void DrawPicture(CDC& dc);

    std::unique_ptr<CZELResItem> m_pShown; // a copy of the item drawn
};

// The finder that suits the type.
std::unique_ptr<CAbstractFinder> MakeFinder(DWORD dwType, CZELKestrum* pLib, DWORD dwSelectedID);
