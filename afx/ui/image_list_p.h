// The images of an image list, as the list control shows them.
// Framework-internal.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <vector>

#include "afx/win32/types.h"

namespace afx::internal {

class ImageListData {
public:
    // Images of cx by cy pixels; nFlags are the ILC_ flags (colour depth,
    // ILC_MASK).
    ImageListData(int cx, int cy, UINT nFlags);

    // Adds the image, scaled smoothly to the list's size, and returns its
    // index. What the list keeps follows its flags: at 32 bits the image's
    // own transparency; at fewer bits with ILC_MASK a mask, each pixel
    // either opaque or transparent; without a mask no transparency at all
    // (transparent pixels come out black).
    int Add(const QImage& image);
    int Count() const { return static_cast<int>(m_images.size()); }
    QSize ImageSize() const { return QSize(m_cx, m_cy); }
    // A null image or pixmap for an index out of range.
    QImage Image(int nIndex) const;
    QPixmap Pixmap(int nIndex) const;

private:
    QImage Prepare(const QImage& image) const;

    int m_cx;
    int m_cy;
    UINT m_flags;
    std::vector<QImage> m_images;
    // Made on first use: a pixmap needs the GUI application, and only a
    // list that shows the image needs the pixmap.
    mutable std::vector<QPixmap> m_pixmaps;
};

} // namespace afx::internal
