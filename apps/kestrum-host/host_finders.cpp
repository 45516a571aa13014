/*
 * Implements the host's finders. CHostFinder reports its type and routes the Preview button to
 * PreView. CIconFinder and CPictureFinder show the selected item in the dialog. Both fetch the
 * item through CFetched, which deletes it afterwards unless its ID is a library ID. MakeFinder
 * picks the class from the resource type.
 */
#include "apps/kestrum-host/host_finders.h"

#include "kestrum/res/resource.h"

namespace {

// A picture is drawn in this many pixels, from the icon area's top left.
constexpr int kPictureWidth = 60;
constexpr int kPictureHeight = 50;

// A set high bit marks a library ID: 0x80000003 is a library item, and 5 is a database row.
bool IsLibraryID(DWORD dwID)
{
    return (dwID & 0x80000000) != 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CHostFinder, CAbstractFinder)
    ON_BN_CLICKED(IDC_BTN_PREVIEW, &CHostFinder::OnBtnPreview)
END_MESSAGE_MAP()

CHostFinder::CHostFinder(DWORD dwType, CZELKestrum* pLib, DWORD dwSelectedID)
    : CAbstractFinder(pLib, dwSelectedID), m_dwType(dwType)
{
}

DWORD CHostFinder::GetResourceType()
{
    return m_dwType;
}

void CHostFinder::OnBtnPreview()
{
    PreView();
}

// The item is owned, and deleted with the CFetched, only when the ID is not a library ID.
CHostFinder::CFetched::CFetched(CHostFinder& finder, DWORD dwID)
    : m_pItem(finder.GetResItem(dwID)), m_bOwned(!IsLibraryID(dwID))
{
}

CHostFinder::CFetched::~CFetched()
{
    if (m_bOwned)
        delete m_pItem;
}

CIconFinder::CIconFinder(DWORD dwType, CZELKestrum* pLib, DWORD dwSelectedID)
    : CHostFinder(dwType, pLib, dwSelectedID)
{
}

CIconFinder::~CIconFinder()
{
    // This destroys the last icon that was handed to the icon area.
    DestroyIcon(m_hShown);
}

void CIconFinder::OnSelectItem(DWORD dwID)
{
    HICON hIcon = nullptr;
    // The finder's type decides between a cursor and an icon; when there is no item, hIcon stays
    // null and the area is cleared.
    if (CFetched item{*this, dwID})
        hIcon = GetResourceType() == RESTYPE_CURSOR ? item->LoadCursor() : item->LoadIcon(0, 0);
    // SetIcon returns the icon the area held before, and that icon is destroyed here; the new one
    // is kept in m_hShown.
    DestroyIcon(m_staticIcon.SetIcon(hIcon));
    m_hShown = hIcon;
}

void CPictureFinder::OnInit()
{
    // The area takes the picture's size and keeps its place and z-order. It is hidden, so only the
    // drawn picture shows there.
    m_staticIcon.SetWindowPos(nullptr, 0, 0, kPictureWidth, kPictureHeight, SWP_NOMOVE | SWP_NOZORDER);
    m_staticIcon.ShowWindow(SW_HIDE);
}

BEGIN_MESSAGE_MAP(CPictureFinder, CHostFinder)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CRect CPictureFinder::PictureRect() const
{
    CRect rect;
    m_staticIcon.GetWindowRect(&rect);
    // The area's screen rectangle is converted to dialog client coordinates, which both drawing
    // and invalidation use.
    ScreenToClient(&rect);
    return rect;
}

void CPictureFinder::DrawPicture(CDC& dc)
{
    if (m_pShown)
        m_pShown->DrawJpeg(&dc, PictureRect(), TRUE);
}

void CPictureFinder::OnSelectItem(DWORD dwID)
{
    // The old copy is dropped first, so an ID with no item leaves nothing to draw.
    m_pShown.reset();
    if (CFetched item{*this, dwID}) {
        // The item is copied because CFetched deletes a database item when the if ends.
        m_pShown = std::make_unique<CZELResItem>();
        *m_pShown = *item;
    }
    // The area shows nothing of the picture before.
    const CRect rect = PictureRect();
    // The invalidation clears the old picture at the next paint; the window DC draws the new one
    // at once.
    InvalidateRect(&rect);
    CWindowDC dc(this);
    DrawPicture(dc);
}

void CPictureFinder::OnPaint()
{
    CPaintDC dc(this);
    DrawPicture(dc);
}

std::unique_ptr<CAbstractFinder> MakeFinder(DWORD dwType, CZELKestrum* pLib, DWORD dwSelectedID)
{
    switch (dwType) {
    case RESTYPE_ICON:
    case RESTYPE_CURSOR:
        return std::make_unique<CIconFinder>(dwType, pLib, dwSelectedID);
    case RESTYPE_IMAGE:
    case RESTYPE_GIF:
        return std::make_unique<CPictureFinder>(dwType, pLib, dwSelectedID);
    // Video, Flash and HTML types, and any unknown type, get the plain finder.
    default:
        return std::make_unique<CHostFinder>(dwType, pLib, dwSelectedID);
    }
}
