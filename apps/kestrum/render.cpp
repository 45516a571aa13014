/*
 * Draws an image, GIF, icon or cursor resource into a QImage and encodes it as PNG. RenderItem
 * chooses the drawing path from the item's type. Pictures use the requested size or, failing that,
 * their own size measured by PictureSize. Icons are loaded at the requested size, and cursors are
 * scaled to it afterwards. ParseRenderSize applies the same per-side limit that PictureSize does.
 * Failures come back as false together with a message in *error.
 */
#include "apps/kestrum/render.h"

#include <QBuffer>
#include <QImage>

#include <cstdlib>
#include <vector>

#include "afx/ole/picture.h"
#include "afx/ole/stream.h"
#include "afx/ui/dc_qt.h"
#include "afx/win32/icon.h"

namespace cli {

namespace {

// Both sides are capped at this value. At the cap, an ARGB32 image holds 8192 × 8192 × 4 =
// 268,435,456 bytes.
constexpr int kMaxSide = 8192;

// The picture's own size in pixels at 96 dpi, decoded the way DrawJpeg does.
std::optional<RenderSize> PictureSize(CZELResItem& item)
{
    CByteArray* data = item.GetData();
    // Empty data yields no size, so RenderPicture reports that there is no picture.
    if (data->IsEmpty())
        return std::nullopt;
    // The item's own bytes are read in place. Detach lets go of them once the archive and stream,
    // scoped in the block below, are gone.
    CMemFile file(data->GetData(), static_cast<UINT>(data->GetSize()));
    IPicture* picture = nullptr;
    {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        CArchiveStream stream(&ar);
        OleLoadPicture(&stream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
    }
    file.Detach();
    if (!picture)
        return std::nullopt;
    // The picture reports its size in HIMETRIC units, hundredths of a millimetre. At 96 dpi, 2540
    // HIMETRIC (one inch) converts to 96 pixels.
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    picture->Release();
    CDC screen; // no device: 96 dpi
    SIZE px = {width, height};
    screen.HIMETRICtoDP(&px);
    // A zero or oversized measured size is rejected just like an unreadable picture.
    if (px.cx < 1 || px.cy < 1 || px.cx > kMaxSide || px.cy > kMaxSide)
        return std::nullopt;
    return RenderSize{px.cx, px.cy};
}

bool RenderPicture(CZELResItem& item, const std::optional<RenderSize>& size, bool cut, QImage* image,
                   std::string* error)
{
    // An explicit size takes priority; the picture's own size is measured only when none was
    // given.
    std::optional<RenderSize> target = size ? size : PictureSize(item);
    if (!target) {
        *error = "the resource's bytes are no picture";
        return false;
    }
    *image = QImage(target->width, target->height, QImage::Format_ARGB32);
    image->fill(Qt::white);
    image->setDotsPerMeterX(3780); // 96 dpi, the resolution pictures without one are taken at
    image->setDotsPerMeterY(3780);
    CPainterDC dc(image);
    // The third argument is the inverse of --cut.
    if (!item.DrawJpeg(&dc, CRect(0, 0, target->width, target->height), cut ? FALSE : TRUE)) {
        *error = "the resource's bytes are no picture";
        return false;
    }
    return true;
}

bool RenderIcon(CZELResItem& item, const std::optional<RenderSize>& size, QImage* image, std::string* error)
{
    // Cursors are loaded at their own size. Icons get the requested size, or 0 by 0 when no size
    // was given.
    HICON icon = item.GetType() == RESTYPE_CURSOR
                     ? item.LoadCursor()
                     : item.LoadIcon(size ? size->width : 0, size ? size->height : 0);
    if (!icon) {
        *error = "the resource's bytes are no icon or cursor";
        return false;
    }
    std::vector<DWORD> pixels;
    SIZE got{};
    bool ok = AfxGetIconPixels(icon, 0, &pixels, &got);
    // The icon handle is destroyed before any return, once its pixels have been copied out.
    DestroyIcon(icon);
    if (!ok) {
        *error = "the icon has no image";
        return false;
    }
    // frame only wraps the vector's memory, with a stride of 4 bytes per pixel. copy() takes a
    // deep copy before pixels goes out of scope.
    QImage frame(reinterpret_cast<const uchar*>(pixels.data()), got.cx, got.cy, got.cx * 4, QImage::Format_ARGB32);
    *image = frame.copy();
    // A cursor keeps its own size; scale it when another was asked for.
    if (size && (image->width() != size->width || image->height() != size->height))
        *image = image->scaled(size->width, size->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}

} // namespace

std::optional<RenderSize> ParseRenderSize(const std::string& text)
{
    // This rejects text with no 'x', an empty width or an empty height. For "64x48", x is 2, w is
    // 64 and ends at index 2, h is 48, and end points at the terminator.
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size())
        return std::nullopt;
    char* end = nullptr;
    long w = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x)
        return std::nullopt;
    long h = std::strtol(text.c_str() + x + 1, &end, 10);
    // Trailing text fails here, so "64x48px" is rejected, and so is "0x10" because its width is 0.
    if (*end || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return std::nullopt;
    return RenderSize{static_cast<int>(w), static_cast<int>(h)};
}

bool RenderItem(CZELResItem& item, const std::optional<RenderSize>& size, bool cut, std::string* png,
                std::string* error)
{
    QImage image;
    bool drawn = false;
    switch (item.GetType()) {
    case RESTYPE_IMAGE:
    case RESTYPE_GIF:
        drawn = RenderPicture(item, size, cut, &image, error);
        break;
    case RESTYPE_ICON:
    case RESTYPE_CURSOR:
        drawn = RenderIcon(item, size, &image, error);
        break;
    // Other types are rejected before anything is drawn.
    default:
        *error = "only image, GIF, icon and cursor resources can be drawn";
        return false;
    }
    if (!drawn)
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded into memory, and *png is assigned only when encoding succeeds.
    if (!image.save(&buffer, "PNG")) {
        *error = "the drawing cannot be encoded as PNG";
        return false;
    }
    png->assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

} // namespace cli
