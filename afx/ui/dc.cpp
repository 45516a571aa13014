/*
 * Implements device contexts whose drawing goes through a QPainter that is found again from the
 * HDC. Each live handle is registered with the CDC that owns it, and PainterOf turns a handle back
 * into a painter, or null when there is none. CDC answers device capabilities, unit conversions
 * and solid fills through that painter. CPainterDC supplies the painter, either opening its own on
 * a device or borrowing one, and it unregisters its handle before it ends a painter of its own.
 */
#include "afx/ui/dc.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>

#include "afx/ui/dc_qt.h"
#include "afx/win32/dc_handles_p.h"

using afx::internal::PainterOf;

namespace {

// The screen resolution assumed where there is no device to ask.
constexpr int kDefaultDpi = 96;

} // namespace

CDC::CDC() : m_hDC(nullptr) {}

CDC::~CDC()
{
    SetHandle(nullptr);
}

// The old handle is retired before the new one is registered, so a CDC never has two live handles;
// passing null only retires the old one.
void CDC::SetHandle(HDC hDC)
{
    if (m_hDC)
        afx::internal::RetireDcHandle(m_hDC);
    m_hDC = hDC;
    if (m_hDC)
        afx::internal::RegisterDcHandle(m_hDC, this);
}

CDC* CDC::FromHandle(HDC hDC)
{
    return static_cast<CDC*>(afx::internal::DcHandleOwner(hDC));
}

int CDC::GetDeviceCaps(int nIndex) const
{
    // No painter, an inactive painter or a painter with no device all give 0 for every index.
    QPainter* painter = PainterOf(m_hDC);
    QPaintDevice* device = painter ? painter->device() : nullptr;
    if (!device)
        return 0;
    switch (nIndex) {
    case LOGPIXELSX:
        return device->logicalDpiX();
    case LOGPIXELSY:
        return device->logicalDpiY();
    case HORZRES:
        return device->width();
    case VERTRES:
        return device->height();
    case HORZSIZE:
        return device->widthMM();
    case VERTSIZE:
        return device->heightMM();
    case BITSPIXEL:
        return device->depth();
    default:
        return 0;
    }
}

int CDC::LogicalDpi(int nIndex) const
{
    int dpi = GetDeviceCaps(nIndex);
    // Where the device gives no resolution (0), 96 dpi is used instead, so the conversions below
    // never divide by zero.
    return dpi > 0 ? dpi : kDefaultDpi;
}

void CDC::DPtoHIMETRIC(LPSIZE lpSize) const
{
    // MulDiv rounds to the nearest unit: for example, 50 px at 120 dpi is 50 × 2540 / 120 =
    // 1058.3, which gives 1058.
    lpSize->cx = MulDiv(lpSize->cx, HIMETRIC_PER_INCH, LogicalDpi(LOGPIXELSX));
    lpSize->cy = MulDiv(lpSize->cy, HIMETRIC_PER_INCH, LogicalDpi(LOGPIXELSY));
}

void CDC::HIMETRICtoDP(LPSIZE lpSize) const
{
    lpSize->cx = MulDiv(lpSize->cx, LogicalDpi(LOGPIXELSX), HIMETRIC_PER_INCH);
    lpSize->cy = MulDiv(lpSize->cy, LogicalDpi(LOGPIXELSY), HIMETRIC_PER_INCH);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    if (!lpRect)
        return;
    CRect rect(lpRect);
    FillSolidRect(rect.left, rect.top, rect.Width(), rect.Height(), clr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    QPainter* painter = PainterOf(m_hDC);
    // A width or height of zero or less fills nothing: a reversed rectangle is not normalised
    // first.
    if (!painter || cx <= 0 || cy <= 0)
        return;
    // Only the red, green and blue bytes of the COLORREF are used, and the fill is opaque.
    painter->fillRect(QRect(x, y, cx, cy), QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr)));
}

CPainterDC::CPainterDC(QPaintDevice* pDevice) : m_pPainter(nullptr)
{
    if (pDevice) {
        m_ownPainter = std::make_unique<QPainter>();
        if (m_ownPainter->begin(pDevice))
            m_pPainter = m_ownPainter.get();
    }
    // The handle is registered even when begin failed, so it is live while GetPainter answers
    // null.
    RegisterPainterHandle();
}

CPainterDC::CPainterDC(QPainter* pPainter) : m_pPainter(pPainter)
{
    RegisterPainterHandle();
}

void CPainterDC::RegisterPainterHandle()
{
    // The object's own address serves as the HDC, which keeps handles distinct among live
    // CPainterDCs.
    m_hDC = reinterpret_cast<HDC>(this);
    // The lambda lets PainterOf reach GetPainter from the owner pointer, so a painter that has
    // ended since construction is reported as null.
    afx::internal::RegisterDcHandle(m_hDC, static_cast<CDC*>(this), [](const void* owner) {
        return static_cast<const CPainterDC*>(static_cast<const CDC*>(owner))->GetPainter();
    });
}

CPainterDC::~CPainterDC()
{
    // Unregister before the painter goes, so that no one finds a handle
    // whose painter is ending.
    SetHandle(nullptr);
    // A borrowed painter is never ended here; only the one this object opened itself is ended.
    if (m_ownPainter && m_ownPainter->isActive())
        m_ownPainter->end();
}

QPainter* CPainterDC::GetPainter() const
{
    // isActive is checked on every call, so the answer follows the painter's current state rather
    // than its state at construction.
    return m_pPainter && m_pPainter->isActive() ? m_pPainter : nullptr;
}

