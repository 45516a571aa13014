/*
 * Implements the seven type pages on top of the base page. Each type override returns its resource
 * constant, and each title override reloads its string-table entry into a buffer of its own class.
 * The icon and cursor pages fetch the changed row's item and put its icon or cursor into the icon
 * static. The picture pages keep a copy of the item and draw it on every paint into the icon
 * static's rectangle. The media pages only hide the preview controls.
 */
#include "kestrum/pages/type_pages.h"

#include <cstring>

#include "kestrum/res/resource.h"

namespace {

constexpr int kPictureWidth = 60;
constexpr int kPictureHeight = 50;

// The title of a class of pages: its string, loaded into the class's own
// buffer at every call, so that the pointer a sheet keeps stays good.
template <size_t N>
LPCSTR LoadTitle(char (&buffer)[N], UINT nID)
{
    CString title;
    title.LoadString(nID);
    // strncpy writes no terminator when the text fills the buffer, so one is set here; with N of
    // 256, a 300-character title keeps its first 255 characters.
    std::strncpy(buffer, title.GetString(), N - 1);
    buffer[N - 1] = '\0';
    return buffer;
}

} // namespace

// Icons and cursors.

DWORD CIconResPage::GetResourceType()
{
    return RESTYPE_ICON;
}

LPCSTR CIconResPage::GetResourceName()
{
    // Being static inside this method, the buffer belongs to this class alone and outlives every
    // call, so the pointer a sheet keeps stays valid.
    static char title[256];
    return LoadTitle(title, IDS_TYPE_ICON);
}

void CIconResPage::OnSelectItem(DWORD dwID)
{
    CZELResItem* pFetched = GetResItem(dwID);
    if (!pFetched)
        return;
    CFetchedItem item(pFetched, dwID, Selection());
    // SetIcon returns the icon shown before, and destroying it here means each selection frees the
    // previous one.
    DestroyIcon(m_staticIcon.SetIcon(item->LoadIcon(0, 0)));
}

void CIconResPage::OnInit()
{
    // Icons are shown inside the page, so the browser preview is turned off.
    GetDlgItem(IDC_BTN_PREVIEW)->EnableWindow(FALSE);
}

DWORD CCursorResPage::GetResourceType()
{
    return RESTYPE_CURSOR;
}

LPCSTR CCursorResPage::GetResourceName()
{
    static char title[256];
    return LoadTitle(title, IDS_TYPE_CURSOR);
}

void CCursorResPage::OnSelectItem(DWORD dwID)
{
    CZELResItem* pFetched = GetResItem(dwID);
    if (!pFetched)
        return;
    CFetchedItem item(pFetched, dwID, Selection());
    DestroyCursor(m_staticIcon.SetCursor(item->LoadCursor()));
}

void CCursorResPage::OnInit()
{
    GetDlgItem(IDC_BTN_PREVIEW)->EnableWindow(FALSE);
}

// Pictures.

BEGIN_MESSAGE_MAP(CPictureResPage, CAbstractResPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CPictureResPage::OnInit()
{
    // SetWindowPos takes pixels and, with SWP_NOMOVE, keeps the static where the template placed
    // it.
    m_staticIcon.SetWindowPos(nullptr, 0, 0, kPictureWidth, kPictureHeight, SWP_NOMOVE | SWP_NOZORDER);
    // The static is hidden, so it draws nothing itself; OnPaint draws the picture over its
    // rectangle.
    m_staticIcon.ShowWindow(SW_HIDE);
}

CRect CPictureResPage::PictureRect() const
{
    CRect rect;
    m_staticIcon.GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates; the page's invalidation and painting need its client
    // coordinates.
    ScreenToClient(&rect);
    return rect;
}

void CPictureResPage::OnSelectItem(DWORD dwID)
{
    CZELResItem* pFetched = GetResItem(dwID);
    if (!pFetched)
        return;
    CFetchedItem item(pFetched, dwID, Selection());
    // A copy: the library's item may be removed, a row's is deleted now.
    auto pShown = std::make_unique<CZELResItem>();
    *pShown = *item;
    // Assigning the new copy frees the picture shown before.
    m_pShown = std::move(pShown);
    const CRect rect = PictureRect();
    // Only the picture's rectangle is invalidated, so the rest of the page is not repainted.
    InvalidateRect(&rect); // painted by OnPaint
}

void CPictureResPage::OnPaint()
{
    CPaintDC dc(this);
    // Before the first selection nothing is kept, and the area stays blank.
    if (m_pShown)
        m_pShown->DrawJpeg(&dc, PictureRect(), TRUE);
}

DWORD CImageResPage::GetResourceType()
{
    return RESTYPE_IMAGE;
}

LPCSTR CImageResPage::GetResourceName()
{
    static char title[256];
    return LoadTitle(title, IDS_TYPE_IMAGE);
}

DWORD CGifResPage::GetResourceType()
{
    return RESTYPE_GIF;
}

LPCSTR CGifResPage::GetResourceName()
{
    static char title[256];
    return LoadTitle(title, IDS_TYPE_GIF);
}

// Media without a preview in the page.

void CMediaResPage::OnInit()
{
    m_staticIcon.ShowWindow(SW_HIDE);
    // The preview group box goes along with the icon static, so no empty frame is left.
    GetDlgItem(IDC_PREVIEW_BOX)->ShowWindow(SW_HIDE);
}

DWORD CFlashResPage::GetResourceType()
{
    return RESTYPE_FLASH;
}

LPCSTR CFlashResPage::GetResourceName()
{
    static char title[256];
    return LoadTitle(title, IDS_TYPE_FLASH);
}

DWORD CVideoResPage::GetResourceType()
{
    return RESTYPE_VIDEO;
}

LPCSTR CVideoResPage::GetResourceName()
{
    static char title[256];
    return LoadTitle(title, IDS_TYPE_VIDEO);
}

DWORD CHtmlResPage::GetResourceType()
{
    return RESTYPE_HTML;
}

LPCSTR CHtmlResPage::GetResourceName()
{
    static char title[256];
    return LoadTitle(title, IDS_TYPE_HTML);
}
