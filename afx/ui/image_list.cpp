/*
 * Stores an image list's pictures as ARGB32 images of a single size. CImageList and the controls
 * that show the list share them through a shared_ptr. Each added image is scaled, then reduced
 * according to the ILC_ flags. The pixmap for an index is built on first request and cached.
 */
#include "afx/ui/image_list.h"

#include "afx/ui/image_list_p.h"
#include "afx/win32/icon_handle_p.h"

namespace afx::internal {

namespace {

// Whatever the depth, a list never holds more than this many colour bits.
constexpr UINT kColourMask = 0xFE;

bool KeepsAlpha(UINT nFlags)
{
    // Only the depth bits are compared. ILC_COLOR32 | ILC_MASK is 0x21, which masks to 0x20, so it
    // keeps alpha. ILC_COLORDDB (0xFE) does not.
    return (nFlags & kColourMask) == ILC_COLOR32;
}

} // namespace

ImageListData::ImageListData(int cx, int cy, UINT nFlags) : m_cx(cx), m_cy(cy), m_flags(nFlags) {}

QImage ImageListData::Prepare(const QImage& image) const
{
    QImage sized = image.size() == QSize(m_cx, m_cy)
                       ? image.convertToFormat(QImage::Format_ARGB32)
                       : image.scaled(m_cx, m_cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    if (KeepsAlpha(m_flags))
        return sized;
    const bool masked = (m_flags & ILC_MASK) != 0;
    for (int y = 0; y < sized.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(sized.scanLine(y));
        for (int x = 0; x < sized.width(); ++x) {
            const QRgb pixel = row[x];
            // A pixel at least half covered is opaque; a mask has no shades.
            const bool opaque = qAlpha(pixel) >= 128;
            if (opaque)
                row[x] = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
            else
                row[x] = masked ? 0 : qRgb(0, 0, 0);
        }
    }
    return sized;
}

int ImageListData::Add(const QImage& image)
{
    if (image.isNull())
        return -1;
    m_images.push_back(Prepare(image));
    return Count() - 1;
}

QImage ImageListData::Image(int nIndex) const
{
    if (nIndex < 0 || nIndex >= Count())
        return QImage();
    return m_images[static_cast<std::size_t>(nIndex)];
}

QPixmap ImageListData::Pixmap(int nIndex) const
{
    if (nIndex < 0 || nIndex >= Count())
        return QPixmap();
    // The pixmap cache grows on demand to match the images, because Add only appends to m_images.
    if (m_pixmaps.size() < m_images.size())
        m_pixmaps.resize(m_images.size());
    QPixmap& pixmap = m_pixmaps[static_cast<std::size_t>(nIndex)];
    if (pixmap.isNull())
        pixmap = QPixmap::fromImage(m_images[static_cast<std::size_t>(nIndex)]);
    return pixmap;
}

} // namespace afx::internal

using afx::internal::ImageListData;

namespace {

constexpr int kMaxImageSize = 256;

} // namespace

CImageList::CImageList() = default;

CImageList::~CImageList() = default;

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int, int)
{
    // The old data is released before the sizes are checked, so a failed Create leaves the list
    // uncreated. Controls that share the old data keep their own reference to it.
    m_pData.reset();
    if (cx < 1 || cy < 1 || cx > kMaxImageSize || cy > kMaxImageSize)
        return FALSE;
    m_pData = std::make_shared<ImageListData>(cx, cy, nFlags);
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_pData)
        return FALSE;
    m_pData.reset();
    return TRUE;
}

int CImageList::Add(HICON hIcon)
{
    if (!m_pData)
        return -1;
    return m_pData->Add(afx::internal::IconImage(hIcon, 0));
}

int CImageList::GetImageCount() const
{
    return m_pData ? m_pData->Count() : 0;
}

std::shared_ptr<const ImageListData> CImageList::GetData() const
{
    return m_pData;
}
