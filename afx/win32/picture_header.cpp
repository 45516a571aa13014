#include "afx/win32/picture_header_p.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace afx::internal {
namespace {

// ---- PNG: chunks of length, type, data and CRC ---------------------------------

constexpr char kPngSignature[] = "\x89PNG\r\n\x1A\n";
constexpr std::size_t kPngSignatureBytes = 8;
constexpr std::size_t kPngChunkHeader = 8; // length and type
constexpr std::size_t kPngCrc = 4;
constexpr DWORD kPngMaxChunk = 0x7FFFFFFF;
constexpr DWORD kPngIhdrBytes = 13;
constexpr BYTE kPngUnitMetre = 1;

std::optional<PictureHeader> ReadPng(ByteView bytes)
{
    PictureHeader header{PictureFormat::Png};
    bool seenResolution = false;
    bool seenImageData = false;
    for (std::size_t pos = kPngSignatureBytes; pos < bytes.size();) {
        if (!bytes.Has(pos, kPngChunkHeader))
            return std::nullopt;
        auto is = [&](const char* type) { return bytes.Matches(pos + 4, type, 4); };
        if (is("IEND"))
            break; // nothing of it is read
        const DWORD length = *bytes.BigDword(pos);
        if (length > kPngMaxChunk || !bytes.Has(pos + kPngChunkHeader, std::size_t{length} + kPngCrc))
            return std::nullopt;
        if (pos == kPngSignatureBytes && (!is("IHDR") || length != kPngIhdrBytes))
            return std::nullopt;
        if (is("IDAT")) {
            seenImageData = true;
        } else if (is("pHYs") && !seenImageData && !seenResolution && length >= 9) {
            // The first pHYs counts, and only before the image data.
            seenResolution = true;
            const std::size_t data = pos + kPngChunkHeader;
            if (bytes.Byte(data + 8) == kPngUnitMetre) {
                header.declaresResolutionX = bytes.BigDword(data) > 0u;
                header.declaresResolutionY = bytes.BigDword(data + 4) > 0u;
            }
        }
        pos += kPngChunkHeader + length + kPngCrc;
    }
    return header;
}

// ---- JPEG: marker segments up to the image data ---------------------------------

constexpr BYTE kJpegMarkerStart = 0xFF;
constexpr BYTE kJpegStartOfScan = 0xDA;
constexpr BYTE kJpegEndOfImage = 0xD9;
constexpr BYTE kJpegApp0 = 0xE0;

// Markers that stand alone, without a length: TEM, RST0 to RST7 and SOI.
bool IsStandaloneMarker(BYTE marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// The JFIF segment's density, in dots per inch (1) or per centimetre (2);
// unit 0 gives only an aspect ratio. segment is where its length starts.
void ReadJfifDensity(ByteView bytes, std::size_t segment, PictureHeader& header)
{
    const std::optional<BYTE> units = bytes.Byte(segment + 9);
    if (units != BYTE{1} && units != BYTE{2})
        return;
    header.declaresResolutionX = bytes.BigWord(segment + 10) > 0;
    header.declaresResolutionY = bytes.BigWord(segment + 12) > 0;
}

std::optional<PictureHeader> ReadJpeg(ByteView bytes)
{
    PictureHeader header{PictureFormat::Jpeg};
    bool seenJfif = false;
    const BYTE* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t pos = 2;
    while (pos < size) {
        // As the decoder does, bytes that are no marker are passed over, and
        // so are fill bytes before one.
        const void* next = std::memchr(data + pos, kJpegMarkerStart, size - pos);
        if (!next)
            break;
        pos = static_cast<std::size_t>(static_cast<const BYTE*>(next) - data);
        while (pos < size && data[pos] == kJpegMarkerStart)
            ++pos;
        if (pos == size)
            break;
        const BYTE marker = data[pos++];
        if (marker == 0x00 || IsStandaloneMarker(marker))
            continue; // 0x00 after 0xFF is a stuffed data byte, not a marker
        if (marker == kJpegEndOfImage)
            break;
        const std::optional<WORD> length = bytes.BigWord(pos);
        if (!length || *length < 2 || !bytes.Has(pos, *length))
            return std::nullopt;
        if (marker == kJpegApp0 && !seenJfif && *length >= 16 && bytes.Matches(pos + 2, "JFIF", 5)) {
            seenJfif = true;
            ReadJfifDensity(bytes, pos, header);
        }
        if (marker == kJpegStartOfScan)
            break; // the entropy-coded image data follows
        pos += *length;
    }
    return header;
}

// ---- BMP: file header, info header, colour table and rows --------------------------

constexpr std::size_t kBmpFileHeader = 14;
constexpr std::size_t kBmpDataOffset = 10;
constexpr DWORD kBmpCoreHeader = 12; // OS/2 1.x: 16-bit width and height
constexpr DWORD kBmpShortestInfoHeader = 16;
constexpr DWORD kBmpInfoHeader = 40;
// Compressions whose rows are stored as they are: BI_RGB, BI_BITFIELDS and
// BI_ALPHABITFIELDS.
constexpr DWORD kBmpRgb = 0;
constexpr DWORD kBmpBitFields = 3;
constexpr DWORD kBmpAlphaBitFields = 6;

bool IsRowDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Whether rows of width pixels at bits per pixel, count of them padded to
// whole 32-bit words (the last may lack its padding), fit in available bytes.
bool RowsFit(std::uint64_t width, int bits, std::uint64_t count, std::uint64_t available)
{
    const std::uint64_t rowBits = width * static_cast<std::uint64_t>(bits); // below 2^37
    const std::uint64_t lastRow = (rowBits + 7) / 8;
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    return lastRow <= available && count - 1 <= (available - lastRow) / stride;
}

std::optional<PictureHeader> ReadBmp(ByteView bytes)
{
    const std::optional<DWORD> dataOffset = bytes.Dword(kBmpDataOffset);
    const std::optional<DWORD> infoSize = bytes.Dword(kBmpFileHeader);
    if (!dataOffset || !infoSize || *dataOffset > bytes.size() || !bytes.Has(kBmpFileHeader, *infoSize))
        return std::nullopt;

    PictureHeader header{PictureFormat::Bmp};
    const std::size_t info = kBmpFileHeader;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bits = 0;
    DWORD compression = kBmpRgb;
    if (*infoSize == kBmpCoreHeader) {
        width = *bytes.Word(info + 4);
        height = *bytes.Word(info + 6);
        bits = *bytes.Word(info + 10);
    } else if (*infoSize >= kBmpShortestInfoHeader) {
        width = *bytes.Long(info + 4);
        height = *bytes.Long(info + 8);
        bits = *bytes.Word(info + 14);
        if (*infoSize >= kBmpShortestInfoHeader + 4)
            compression = *bytes.Dword(info + 16);
        if (*infoSize >= kBmpInfoHeader) {
            header.declaresResolutionX = *bytes.Long(info + 24) > 0;
            header.declaresResolutionY = *bytes.Long(info + 28) > 0;
        }
    } else {
        return std::nullopt; // no bitmap header is that short
    }

    // Uncompressed rows can be counted: all of them must be there. (Run-length
    // encoded ones cannot, and the decoder's own size limit stands for them.)
    const bool storedAsIs =
        *infoSize == kBmpCoreHeader || compression == kBmpRgb || compression == kBmpBitFields ||
        compression == kBmpAlphaBitFields;
    if (storedAsIs && width > 0 && height != 0 && IsRowDepth(bits)) {
        // Rows start at the declared offset, or straight after the header
        // where the offset points into it.
        const std::size_t rowsAt = std::max<std::size_t>(*dataOffset, kBmpFileHeader + *infoSize);
        const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
        if (rowsAt > bytes.size() ||
            !RowsFit(static_cast<std::uint64_t>(width), bits, rows, bytes.size() - rowsAt))
            return std::nullopt;
    }
    return header;
}

// ---- GIF: screen, colour tables and blocks up to the first image ----------------------

constexpr std::size_t kGifScreen = 13; // signature and logical screen descriptor
constexpr std::size_t kGifScreenFlags = 10;
constexpr std::size_t kGifImageDescriptor = 10;
constexpr std::size_t kGifImageFlags = 9;
constexpr BYTE kGifHasColourTable = 0x80;
constexpr BYTE kGifExtension = 0x21;
constexpr BYTE kGifImage = 0x2C;

std::size_t GifColourTableBytes(BYTE flags)
{
    return (flags & kGifHasColourTable) ? std::size_t{3} << ((flags & 0x07) + 1) : 0;
}

// The position after a chain of data sub-blocks (each a length byte and
// that many bytes, ended by a length of 0), the end of the bytes if they stop
// between two sub-blocks, or nothing if a sub-block runs past the end.
std::optional<std::size_t> SkipGifSubBlocks(ByteView bytes, std::size_t pos)
{
    while (pos < bytes.size()) {
        const BYTE length = bytes.data()[pos];
        ++pos;
        if (length == 0)
            return pos;
        if (!bytes.Has(pos, length))
            return std::nullopt;
        pos += length;
    }
    return pos;
}

std::optional<PictureHeader> ReadGif(ByteView bytes)
{
    const std::optional<BYTE> screenFlags = bytes.Byte(kGifScreenFlags);
    if (!screenFlags || !bytes.Has(kGifScreen, GifColourTableBytes(*screenFlags)))
        return std::nullopt;
    std::size_t pos = kGifScreen + GifColourTableBytes(*screenFlags);
    while (pos < bytes.size()) {
        const BYTE block = bytes.data()[pos];
        if (block == kGifExtension) {
            // The introducer and a label, then data sub-blocks.
            std::optional<std::size_t> next = bytes.Has(pos, 2) ? SkipGifSubBlocks(bytes, pos + 2) : std::nullopt;
            if (!next)
                return std::nullopt;
            pos = *next;
        } else if (block == kGifImage) {
            // The descriptor, a local colour table, the code size, then the
            // data sub-blocks. The first image is what the picture shows.
            const std::optional<BYTE> flags = bytes.Byte(pos + kGifImageFlags);
            if (!flags)
                return std::nullopt;
            const std::size_t codeSize = pos + kGifImageDescriptor + GifColourTableBytes(*flags);
            if (!bytes.Has(codeSize, 1) || !SkipGifSubBlocks(bytes, codeSize + 1))
                return std::nullopt;
            break;
        } else {
            break; // the trailer, or a block for the decoder to judge
        }
    }
    return PictureHeader{PictureFormat::Gif};
}

} // namespace

std::optional<PictureFormat> PictureFormatOf(ByteView bytes)
{
    if (bytes.Matches(0, kPngSignature, kPngSignatureBytes))
        return PictureFormat::Png;
    if (bytes.Matches(0, "\xFF\xD8", 2))
        return PictureFormat::Jpeg;
    if (bytes.Matches(0, "BM", 2))
        return PictureFormat::Bmp;
    if (bytes.Matches(0, "GIF87a", 6) || bytes.Matches(0, "GIF89a", 6))
        return PictureFormat::Gif;
    return std::nullopt;
}

std::optional<PictureHeader> ReadPictureHeader(ByteView bytes)
{
    const std::optional<PictureFormat> format = PictureFormatOf(bytes);
    if (!format)
        return std::nullopt;
    switch (*format) {
    case PictureFormat::Png:
        return ReadPng(bytes);
    case PictureFormat::Jpeg:
        return ReadJpeg(bytes);
    case PictureFormat::Bmp:
        return ReadBmp(bytes);
    case PictureFormat::Gif:
        return ReadGif(bytes);
    }
    return std::nullopt;
}

} // namespace afx::internal
