// The headers of a picture stream (PNG, JPEG, BMP or GIF), read before any
// decoder sees its bytes.
//
// Decoders believe what a header says: libpng allocates a chunk's declared
// length before it reads the chunk, so 52 bytes declaring a 1.5 GB text
// chunk cost 1.5 GB. Every length and offset a container declares is
// therefore checked here against the bytes present, and a stream whose
// headers cannot be true is refused before it reaches Qt. OleLoadPicture and
// the icon reader (for the PNG images inside icons and cursors) both go
// through here. Framework-internal.
#pragma once

#include <optional>

#include "afx/win32/byte_view_p.h"

namespace afx::internal {

enum class PictureFormat { Png, Jpeg, Bmp, Gif };

// The format the bytes' signature names, or nothing for any other bytes.
std::optional<PictureFormat> PictureFormatOf(ByteView bytes);

struct PictureHeader {
    PictureFormat format = PictureFormat::Png;
    // Whether the file declares its resolution across and down: a PNG pHYs
    // chunk in pixels per metre before the image data, a JFIF density in
    // dots per inch or per centimetre, a BMP's pixels per metre. GIF has none.
    bool declaresResolutionX = false;
    bool declaresResolutionY = false;
};

// Nothing when the signature is none of the four formats, or when the
// container declares more than the bytes hold:
// - PNG: a first chunk other than a 13-byte IHDR; any chunk before IEND
//   longer than 2^31 - 1 bytes, or whose header, data or CRC runs past the
//   end;
// - JPEG: a marker segment up to the start of the image data whose length
//   is below 2 or runs past the end;
// - BMP: a file or info header cut short, pixel data that would start past
//   the end, or uncompressed rows that would end past it;
// - GIF: a screen descriptor, colour table or extension block, or the first
//   image's descriptor, colour table or data blocks, running past the end.
// Bytes that merely stop between two of those parts pass: whether they
// decode is for the decoder to say.
std::optional<PictureHeader> ReadPictureHeader(ByteView bytes);

} // namespace afx::internal
