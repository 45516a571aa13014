/*
 * Registers a maker for the "STATIC" window class that builds an IconStatic only for SS_ICON items
 * and leaves every other static to the framework. The widget keeps the handle it was given
 * together with a QImage taken from it at set time. It answers the four STM_ icon and image
 * messages by swapping that pair, and paints the image in a rectangle worked out from its contents
 * area. CStatic's icon and cursor methods only send those messages, so they reach whichever widget
 * the class maker produced.
 */
#include "afx/ui/static.h"

#include <QPainter>

#include "afx/ui/static_p.h"
#include "afx/win32/icon_handle_p.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

namespace afx::internal {

namespace {

// The dialog builder and CWnd::Create make icon statics here.
const struct StaticClassRegistration {
    // The registration runs when the program's static objects are initialized, so the maker is in
    // place before any dialog template is built.
    StaticClassRegistration() { RegisterControlClass("STATIC", &IconStatic::Create); }
} g_staticClassRegistration;

bool IsImageType(WPARAM type)
{
    return type == IMAGE_ICON || type == IMAGE_CURSOR;
}

} // namespace

IconStatic::IconStatic(DWORD dwStyle, DWORD dwExStyle, QWidget* pParent) : QLabel(pParent), m_style(dwStyle)
{
    setTextFormat(Qt::PlainText);
    // Any of the three border styles gives the same sunken panel frame, which shrinks contentsRect
    // and so the room PictureRect fits the image into.
    if ((dwStyle & WS_BORDER) || (dwExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)))
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFocusPolicy(Qt::NoFocus);
}

QWidget* IconStatic::Create(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent)
{
    if ((item.dwStyle & SS_TYPEMASK) != SS_ICON)
        return nullptr;
    return new IconStatic(item.dwStyle, item.dwExStyle, pParent);
}

HICON IconStatic::SetImage(HICON hImage)
{
    HICON previous = m_hImage;
    m_hImage = hImage;
    // The image is copied now, so the static keeps drawing it after the caller destroys the handle
    // it got back from a later set.
    m_picture = afx::internal::IconImage(hImage, 0);
    update();
    return previous;
}

QRect IconStatic::PictureRect() const
{
    if (m_picture.isNull())
        return QRect();
    const QRect room = contentsRect();
    QSize size = m_picture.size();
    // An image larger than the room in either direction shrinks with its aspect kept: a 48x48 icon
    // in a 32x24 room is drawn 24x24, while a 16x16 one stays 16x16.
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room.size(), Qt::KeepAspectRatio);
    // Centring splits the spare room: a 24x24 image in a 32x24 room starts 4 pixels right of the
    // top left corner, 0 down.
    if (m_style & SS_CENTERIMAGE)
        return QRect(room.topLeft() + QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2),
                     size);
    return QRect(room.topLeft(), size);
}

void IconStatic::paintEvent(QPaintEvent* event)
{
    // The frame, but not the label's text.
    QFrame::paintEvent(event);
    const QRect target = PictureRect();
    // Empty when there is no image or the contents area has no room.
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

BOOL IconStatic::ReceiveMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case STM_SETICON:
        *pResult = reinterpret_cast<LRESULT>(SetImage(reinterpret_cast<HICON>(wParam)));
        return TRUE;
    case STM_GETICON:
        *pResult = reinterpret_cast<LRESULT>(m_hImage);
        return TRUE;
    case STM_SETIMAGE:
        *pResult = IsImageType(wParam) ? reinterpret_cast<LRESULT>(SetImage(reinterpret_cast<HICON>(lParam))) : 0;
        return TRUE;
    case STM_GETIMAGE:
        *pResult = IsImageType(wParam) ? reinterpret_cast<LRESULT>(m_hImage) : 0;
        return TRUE;
    default:
        // FALSE leaves the message to the caller's default handling.
        return FALSE;
    }
}

} // namespace afx::internal

CStatic::CStatic() = default;

CStatic::~CStatic() = default;

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

HICON CStatic::SetIcon(HICON hIcon)
{
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
}

HICON CStatic::GetIcon() const
{
    return reinterpret_cast<HICON>(SendMessage(STM_GETICON));
}

HCURSOR CStatic::SetCursor(HCURSOR hCursor)
{
    return reinterpret_cast<HCURSOR>(SendMessage(STM_SETIMAGE, IMAGE_CURSOR, reinterpret_cast<LPARAM>(hCursor)));
}

HCURSOR CStatic::GetCursor() const
{
    return reinterpret_cast<HCURSOR>(SendMessage(STM_GETIMAGE, IMAGE_CURSOR));
}
