// Feeds arbitrary bytes to OleLoadPicture the way an item's DrawJpeg does (a
// memory file, a loading archive over it, a stream over the archive), then
// draws whatever picture comes back, whole and cut, before releasing it.
#include <cstddef>
#include <cstdint>

#include <QImage>

#include "afx/core/archive.h"
#include "afx/core/file.h"
#include "afx/ole/picture.h"
#include "afx/ole/stream.h"
#include "afx/ui/dc_qt.h"

namespace {

// 32 pixels at 96 dpi, in HIMETRIC.
constexpr LONG kCanvasHimetric = 32 * 2540 / 96;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    IPicture* picture = nullptr;
    {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
        CArchiveStream stream(&ar);
        const HRESULT hr = OleLoadPicture(&stream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
        if (SUCCEEDED(hr) != (picture != nullptr))
            __builtin_trap();
    }
    file.Detach();
    if (!picture)
        return 0;

    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    if (picture->get_Width(&width) != S_OK || picture->get_Height(&height) != S_OK || width <= 0 || height <= 0)
        __builtin_trap();
    QImage canvas(32, 32, QImage::Format_ARGB32);
    canvas.fill(0);
    {
        CPainterDC dc(&canvas);
        if (picture->Render(dc.GetSafeHdc(), 0, 0, 32, 32, 0, height, width, -height, nullptr) != S_OK ||
            picture->Render(dc.GetSafeHdc(), 0, 0, 32, 32, 0, height, kCanvasHimetric, -kCanvasHimetric, nullptr) !=
                S_OK)
            __builtin_trap();
    }
    if (picture->Release() != 0)
        __builtin_trap();
    return 0;
}
