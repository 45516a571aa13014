// The picture header check: what each format's container claims against the
// bytes that are there. Every refused case starts from a picture that
// passes, so the spoiling is what refuses it.
#include "afx/win32/picture_header_p.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

#include "tests/afx/ole/picture_samples.h"

using namespace picture_samples;

namespace {

// Runs the header check on a byte array; the view points into the array's own storage, so the
// array must stay alive for the call.
std::optional<afx::internal::PictureHeader> Read(const QByteArray& bytes)
{
    return afx::internal::ReadPictureHeader(afx::internal::ByteView(reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size()));
}

// Lowest byte first, as BMP header fields are stored: 4000 (0x0FA0) becomes A0 0F 00 00.
QByteArray LittleEndian32(quint32 value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    return QByteArray(bytes, 4);
}

// Overwrites with.size() bytes starting at at, so the length stays the same when the patch lies
// inside the array; the array is taken by value, so the caller's copy is left as it was.
QByteArray Patched(QByteArray bytes, qsizetype at, const QByteArray& with)
{
    bytes.replace(at, with.size(), with);
    return bytes;
}

// One labelled input; the name appears in the failure trace.
struct Case {
    std::string name;
    QByteArray bytes;
};

// Expects every case to give a header when pass is true and none when it is false; each result is
// reported under its own name, so one failing case does not hide the others.
void ExpectEveryCase(const std::vector<Case>& cases, bool pass)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.bytes).has_value(), pass);
    }
}

} // namespace

TEST(PictureHeader, UnspoiltPicturesPassWithTheirFormat)
{
    const struct {
        QByteArray bytes;
        afx::internal::PictureFormat format;
    } pictures[] = {
        {Encode(Quadrants(8, 8), "PNG"), afx::internal::PictureFormat::Png},
        {Encode(Quadrants(8, 8), "JPEG"), afx::internal::PictureFormat::Jpeg},
        {Encode(Quadrants(8, 8), "BMP"), afx::internal::PictureFormat::Bmp},
        {Gif(8, 8, {0, 1}), afx::internal::PictureFormat::Gif},
    };
    for (const auto& picture : pictures) {
        const std::optional<afx::internal::PictureHeader> header = Read(picture.bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->format, picture.format);
    }
}

TEST(PictureHeader, PngChunksMustFitTheirBytes)
{
    const QByteArray png = Encode(Quadrants(8, 8), "PNG");
    // A chunk starts with its 4-byte length before its type, so idat is the offset of the IDAT
    // chunk itself; the assertion makes sure the encoder wrote one.
    const qsizetype idat = png.indexOf("IDAT") - 4;
    ASSERT_GT(idat, 0);
    // Each refused case claims more bytes than follow: idat + 12 keeps the length, the type and
    // only 4 data bytes; offset 8, just after the 8-byte signature, is IHDR's length, set to 12
    // where a header of 13 is needed.
    std::vector<Case> refused = {
        {"chunk header cut short", PngHead() + QByteArray("\0\0\0", 3)},
        {"image data cut short", png.left(idat + 12)},
        {"chunk length 0xFFFFFFFF", PngHead() + PngChunk("tEXt", "a", 0xFFFFFFFF)},
        {"IHDR not first", png.left(8) + PngChunk("tEXt", QByteArray("a\0b", 3), 3) + png.mid(8)},
        {"IHDR of 12 bytes", Patched(png, 8, BigEndian32(12))},
        {"chunk claiming 0x7FFFFFF0 bytes", PngClaiming("tEXt", 0x7FFFFFF0)},
    };
    // The reported pictures: 52 bytes whose ancillary chunk claims 1.5 GB.
    for (const char* type : {"tEXt", "iTXt", "zTXt", "sPLT"})
        refused.push_back({std::string(type) + " claiming 1.5 GB", PngClaiming(type, 1500000000)});
    ExpectEveryCase(refused, false);

    // Nothing after the chunks is required: the IEND chunk dropped with its 12 bytes, its CRC cut
    // to 2 of 4 bytes, trailing bytes, or no chunk at all still pass.
    ExpectEveryCase(
        {
            {"bytes after IEND", png + "trailing"},
            {"ends between chunks without IEND", png.left(png.size() - 12)},
            {"IEND's CRC cut short", png.left(png.size() - 2)},
            {"signature alone", png.left(8)},
        },
        true);
}

TEST(PictureHeader, JpegSegmentsUpToTheImageDataMustFitTheirBytes)
{
    const QByteArray jpeg = Encode(Quadrants(16, 16), "JPEG");
    // Everything from the scan marker on is image data, which the check does not weigh; the tables
    // marker is where the first cut-short cases cut.
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    const qsizetype tables = jpeg.indexOf("\xFF\xDB");
    ASSERT_GT(scan, 0);
    ASSERT_GT(tables, 0);
    // Splices bytes right after the 2-byte start marker, ahead of every segment the encoder wrote.
    auto afterStart = [&](const QByteArray& inserted) { return jpeg.left(2) + inserted + jpeg.mid(2); };
    // 65535 bytes far outrun the picture, a length below 2 cannot even cover the length field
    // itself, and tables + 3 keeps the marker with only one of its two length bytes.
    ExpectEveryCase(
        {
            {"APP1 claiming 65535 bytes", afterStart(QByteArray("\xFF\xE1\xFF\xFF", 4))},
            {"segment length below 2", afterStart(QByteArray("\xFF\xE1\x00\x01", 4))},
            {"quantisation tables cut short", jpeg.left(tables + 10)},
            {"start of scan cut short", jpeg.left(scan + 6)},
            {"marker without its length", jpeg.left(tables + 3)},
        },
        false);
    // scan + 40 keeps the start of scan and part of the image data: only segments up to the scan
    // must be whole.
    ExpectEveryCase(
        {
            // The decoder passes over bytes that are no marker, and fill bytes.
            {"stray bytes and fill before a marker", afterStart(QByteArray("junk\xFF\xFF", 6))},
            {"image data cut short", jpeg.left(scan + 40)},
            {"start marker alone", jpeg.left(2)},
        },
        true);
}

TEST(PictureHeader, BmpHeadersAndUncompressedRowsMustFitTheirBytes)
{
    // 5 pixels of 24 bits: rows of 15 bytes padded to 16.
    const QByteArray bmp = Encode(Quadrants(5, 4), "BMP");
    // 14 bytes of file header and 40 of info header, then 4 rows of 16 bytes.
    ASSERT_EQ(bmp.size(), 54 + 4 * 16);
    QByteArray claimingMore = bmp.left(54); // 4000 x 4000 over no pixel bytes
    // Offsets 18 and 22 hold width and height; both become 4000 while no pixel byte follows the 54
    // header bytes.
    claimingMore = Patched(Patched(claimingMore, 18, LittleEndian32(4000)), 22, LittleEndian32(4000));
    // A negative height (-4) stores the rows top down; they still need their bytes.
    QByteArray topDown = Patched(bmp, 22, LittleEndian32(quint32(-4)));
    // Dropping 2 bytes leaves the last row 14 of its 15 pixel bytes, dropping 16 removes a whole
    // row; offset 10 holds where pixels start, offset 14 the info header's size.
    ExpectEveryCase(
        {
            {"4000x4000 over 54 bytes", claimingMore},
            {"last row cut short", bmp.left(bmp.size() - 2)},
            {"top-down rows cut short", topDown.left(topDown.size() - 16)},
            {"pixel data past the end", Patched(bmp, 10, LittleEndian32(quint32(bmp.size()) + 1))},
            {"info header past the end", Patched(bmp, 14, LittleEndian32(4096))},
            {"info header of 13 bytes", Patched(bmp, 14, LittleEndian32(13))},
            {"file header alone", bmp.left(14)},
            {"height of -2^31", Patched(bmp, 22, LittleEndian32(0x80000000))},
        },
        false);
    // A row needs only its 15 pixel bytes, not its padding byte, so dropping 1 byte passes; the
    // RLE8 case writes 8 bits and compression 1 at offset 28 and puts the pixels at 54, right
    // after the headers.
    ExpectEveryCase(
        {
            {"last row without its padding", bmp.left(bmp.size() - 1)},
            {"pixel offset inside the header", Patched(bmp, 10, LittleEndian32(0))},
            {"top-down rows", topDown},
            // Run-length encoded rows cannot be counted before decoding.
            {"RLE8 claiming 4000x4000", Patched(Patched(claimingMore, 28, QByteArray("\x08\x00\x01\x00", 4)), 10,
                                                LittleEndian32(54))},
        },
        true);
}

TEST(PictureHeader, GifBlocksUpToTheFirstImageMustFitTheirBytes)
{
    // 4x4, a global table of 4 colours (13 + 12 bytes), then a graphic
    // control extension (8 bytes) and the image descriptor.
    const QByteArray gif = Gif(4, 4, {0, 1});
    // 13 bytes of header and screen descriptor, 12 of global colour table (4 colours of 3 bytes),
    // 8 of graphic control extension: the image descriptor starts at 33.
    const qsizetype image = 13 + 12 + 8;
    // 0x2C introduces an image descriptor, so this pins the offsets the cases below rely on.
    ASSERT_EQ(gif[image], char(0x2C));
    // image + 9 is the descriptor's packed byte: 0x87 turns on a local colour table of the largest
    // size, which the remaining bytes cannot hold; image + 11 is the first data block's length,
    // raised to 255.
    ExpectEveryCase(
        {
            {"screen descriptor cut short", gif.left(11)},
            {"global colour table cut short", gif.left(13 + 6)},
            {"extension cut inside its block", gif.left(13 + 12 + 4)},
            {"image descriptor cut short", gif.left(image + 5)},
            {"local colour table cut short", Patched(gif, image + 9, QByteArray("\x87", 1))},
            {"image data block past the end", Patched(gif, image + 11, QByteArray("\xFF", 1))},
            {"extension introducer alone", gif.left(13 + 12 + 1)},
        },
        false);
    // A missing trailer, or a picture that ends just before the first data block's length byte, is
    // accepted.
    ExpectEveryCase(
        {
            {"no trailer", gif.left(gif.size() - 1)},
            {"first image ends between data blocks", gif.left(image + 11)},
            // Only the first image is looked at.
            {"second image cut short", gif.left(gif.size() - 5)},
        },
        true);
}

TEST(PictureHeader, OtherBytesHaveNoPictureFormat)
{
    // Empty input, signatures cut short, and the starts of formats the check does not know.
    const std::vector<QByteArray> others = {
        QByteArray(),
        QByteArray("\xFF", 1),
        QByteArray("GIF88a", 6),
        QByteArray("B"),
        QByteArray("\x89PNG\r\n", 6),
        QByteArray("\0\0\1\0\1\0", 6), // an icon directory
        QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"),
        QByteArray("II*\0", 4),
    };
    for (const QByteArray& bytes : others) {
        // Traced in hex, since most inputs are not printable and some hold zero bytes.
        SCOPED_TRACE(bytes.toHex().toStdString());
        const afx::internal::ByteView view(reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size());
        // Both the format sniffing and the full read must refuse, so neither names a format the
        // other does not.
        EXPECT_FALSE(afx::internal::PictureFormatOf(view));
        EXPECT_FALSE(afx::internal::ReadPictureHeader(view));
    }
}
