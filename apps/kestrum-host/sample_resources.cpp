/*
 * Builds the sample resources as complete file images in memory, so that the module and the
 * browser receive the same bytes that real files would hold. Pictures are drawn with QPainter and
 * encoded by Qt, while the icon and cursor containers, GIF, WAV, SWF and MHT files are written
 * field by field through the little-endian helpers. MakeSamples wraps each file in an item through
 * MakeItem. AddSampleResources then hands the document's set to a library.
 */
#include "apps/kestrum-host/sample_resources.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

constexpr int kIconSize = 32;

// Serialises the image through Qt's writer into a byte array; a quality of -1 leaves Qt's default.
QByteArray Encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Writes the low byte first: 0x1234 becomes 0x34, 0x12.
void PutLe16(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

void PutLe32(std::vector<BYTE>& out, unsigned value)
{
    // A 32-bit value is two 16-bit halves, low half first, so 0x00010002 becomes 02 00 01 00.
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

void PutText(std::vector<BYTE>& out, const char* text)
{
    // Copies the characters without the terminating zero, as the format tags need.
    for (; *text; ++text)
        out.push_back(static_cast<BYTE>(*text));
}

// An icon (type 1) or cursor (type 2) file holding one PNG image. For a
// cursor the entry's two 16-bit fields hold the hot spot.
std::vector<BYTE> IconContainer(const QImage& image, unsigned type, unsigned hotX, unsigned hotY)
{
    // The layout is a 6-byte header (reserved, type, count of 1) and one 16-byte entry, followed
    // by the PNG, which therefore starts at offset 22.
    const QByteArray png = Encoded(image, "PNG");
    std::vector<BYTE> out;
    PutLe16(out, 0);
    PutLe16(out, type);
    PutLe16(out, 1);
    // The casts keep only the low byte of each size, which is exact for the 32-pixel images made
    // here.
    out.push_back(static_cast<BYTE>(image.width()));
    out.push_back(static_cast<BYTE>(image.height()));
    out.push_back(0); // no palette
    out.push_back(0);
    PutLe16(out, type == 2 ? hotX : 1);  // planes, or the hot spot's x
    PutLe16(out, type == 2 ? hotY : 32); // bits per pixel, or its y
    PutLe32(out, static_cast<unsigned>(png.size()));
    PutLe32(out, 6 + 16);
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

QImage Transparent(int width, int height)
{
    // Filled explicitly, because a new QImage holds undefined pixels and the disc and arrow leave
    // most of the square unpainted.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// GIF image data without compression: 8-bit codes for pixels of a palette
// of up to 128 colours, with a clear code often enough that the code width
// stays at 8 bits. Every GIF reader takes it.
void PutUncompressedLzw(std::vector<BYTE>& out, const std::vector<BYTE>& pixels)
{
    // A minimum code size of 7 makes the clear code 128 and the end code 129, so pixel values must
    // stay below 128 and every code is 8 bits wide.
    constexpr unsigned kMinCodeSize = 7;
    constexpr unsigned kClear = 1u << kMinCodeSize;
    constexpr unsigned kEnd = kClear + 1;
    constexpr unsigned kCodesBetweenClears = 126; // the table stays below 256 entries
    out.push_back(kMinCodeSize);
    std::vector<BYTE> codes;
    unsigned bits = 0, nBits = 0;
    // Appends the code above any bits still pending and flushes each complete byte, low bits
    // first.
    auto put = [&](unsigned code) {
        bits |= code << nBits;
        nBits += kMinCodeSize + 1;
        while (nBits >= 8) {
            codes.push_back(static_cast<BYTE>(bits & 0xFF));
            bits >>= 8;
            nBits -= 8;
        }
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Clears at i = 0, 126, 252 and so on. After a clear the decoder's table starts at 130
        // entries and grows by one per later code, reaching at most 255, so it never widens codes
        // to 9 bits.
        if (i % kCodesBetweenClears == 0)
            put(kClear);
        put(pixels[i]);
    }
    put(kEnd);
    if (nBits > 0)
        codes.push_back(static_cast<BYTE>(bits & 0xFF));
    // GIF data goes in sub-blocks of at most 255 bytes, each preceded by its length, so 600 code
    // bytes are written as blocks of 255, 255 and 90.
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        out.push_back(static_cast<BYTE>(n));
        out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                   codes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0); // the block terminator
}

// A bit writer for the SWF header's rectangle, most significant bit first.
class BitWriter {
public:
    explicit BitWriter(std::vector<BYTE>& out) : m_out(out) {}
    // Flushes a partial byte padded with zero bits on the right. The 69 bits of the rectangle make
    // eight full bytes plus five bits shifted left by three.
    ~BitWriter()
    {
        if (m_nBits > 0)
            m_out.push_back(static_cast<BYTE>(m_byte << (8 - m_nBits)));
    }
    void Put(unsigned value, unsigned nBits)
    {
        // Takes bits from bit nBits-1 down to bit 0, most significant first.
        for (unsigned i = nBits; i-- > 0;) {
            m_byte = static_cast<BYTE>((m_byte << 1) | ((value >> i) & 1));
            if (++m_nBits == 8) {
                m_out.push_back(m_byte);
                m_byte = 0;
                m_nBits = 0;
            }
        }
    }

private:
    std::vector<BYTE>& m_out;
    BYTE m_byte = 0;
    unsigned m_nBits = 0;
};

} // namespace

std::vector<BYTE> MakeIconFile(QColor colour, QChar letter)
{
    QImage image = Transparent(kIconSize, kIconSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The disc is inset by one pixel, 30 pixels across, so its anti-aliased edge is not clipped.
    painter.drawEllipse(QRectF(1, 1, kIconSize - 2, kIconSize - 2));
    QFont font = painter.font();
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(letter));
    painter.end();
    // An icon has no hot spot; the zeros are ignored, and the entry gets 1 plane and 32 bits per
    // pixel.
    return IconContainer(image, 1, 0, 0);
}

std::vector<BYTE> MakeCursorFile(QColor colour)
{
    QImage image = Transparent(kIconSize, kIconSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(2, 2);
    arrow.lineTo(2, 26);
    arrow.lineTo(9, 19);
    arrow.lineTo(14, 29);
    arrow.lineTo(18, 27);
    arrow.lineTo(13, 17);
    arrow.lineTo(22, 17);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(colour);
    painter.drawPath(arrow);
    painter.end();
    // The hot spot (2, 2) is the first point of the arrow's path, its tip.
    return IconContainer(image, 2, 2, 2);
}

std::vector<BYTE> MakeJpegFile(int width, int height, QColor from, QColor to, const QString& caption)
{
    // The format has no alpha because JPEG stores none, and the gradient covers every pixel.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    QFont font = painter.font();
    // The caption is a fifth of the height: 40 pixels for a height of 200.
    font.setPixelSize(height / 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, caption);
    painter.end();
    const QByteArray jpeg = Encoded(image, "JPEG", 90);
    return std::vector<BYTE>(jpeg.begin(), jpeg.end());
}

std::vector<BYTE> MakeGifFile(int width, int height, QColor colour, int frames)
{
    // Two colours in a palette of 128: the background and the ball.
    const QColor background(235, 240, 250);
    std::vector<BYTE> out;
    PutText(out, "GIF89a");
    PutLe16(out, static_cast<unsigned>(width));
    PutLe16(out, static_cast<unsigned>(height));
    out.push_back(0xF6); // a global palette of 2^(6+1) colours, 8 bits of colour resolution
    out.push_back(0);    // background colour index
    out.push_back(0);    // no aspect ratio
    // The palette size must match the 2^(6+1) in the flags byte. Only index 1 takes the ball's
    // colour and every other entry is the background, so the pixels of 0 and 1 suffice.
    for (int i = 0; i < 128; ++i) {
        const QColor c = i == 1 ? colour : background;
        out.push_back(static_cast<BYTE>(c.red()));
        out.push_back(static_cast<BYTE>(c.green()));
        out.push_back(static_cast<BYTE>(c.blue()));
    }
    // Loop for ever.
    out.insert(out.end(), {0x21, 0xFF, 0x0B});
    PutText(out, "NETSCAPE2.0");
    out.insert(out.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
    // For 120 by 80 with 6 frames, the radius is 80/4 = 20 and the centre moves 20 + 80*frame/5,
    // giving x = 20, 36, 52, 68, 84, 100, edge to edge.
    const int radius = std::min(width, height) / 4;
    for (int frame = 0; frame < frames; ++frame) {
        out.insert(out.end(), {0x21, 0xF9, 0x04, 0x00});
        PutLe16(out, 20); // 0.2 seconds a frame
        out.insert(out.end(), {0x00, 0x00});
        out.push_back(0x2C); // the image, the whole screen, no palette of its own
        PutLe16(out, 0);
        PutLe16(out, 0);
        PutLe16(out, static_cast<unsigned>(width));
        PutLe16(out, static_cast<unsigned>(height));
        out.push_back(0);
        // The max keeps a single frame from dividing by zero; that frame sits at the left.
        const int cx = radius + (width - 2 * radius) * frame / std::max(1, frames - 1);
        const int cy = height / 2;
        // One palette index per pixel, row by row, written as one uncompressed code each.
        std::vector<BYTE> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y * width + x)] =
                    (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius ? 1 : 0;
        PutUncompressedLzw(out, pixels);
    }
    out.push_back(0x3B); // the trailer
    return out;
}

std::vector<BYTE> MakeWavFile(int hertz, int milliseconds)
{
    constexpr unsigned kRate = 8000;
    // 8000 samples a second times 400 ms gives 3200 one-byte samples.
    const unsigned samples = kRate * static_cast<unsigned>(milliseconds) / 1000;
    std::vector<BYTE> out;
    PutText(out, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and
    // 8 for the data header, which makes 36, plus the samples.
    PutLe32(out, 36 + samples);
    PutText(out, "WAVEfmt ");
    PutLe32(out, 16);
    PutLe16(out, 1); // PCM
    PutLe16(out, 1); // mono
    PutLe32(out, kRate);
    PutLe32(out, kRate); // bytes a second
    PutLe16(out, 1);     // bytes a sample
    PutLe16(out, 8);     // bits a sample
    PutText(out, "data");
    PutLe32(out, samples);
    for (unsigned i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Unsigned 8-bit PCM is centred on 128; an amplitude of 100 keeps values between 28 and
        // 228.
        out.push_back(static_cast<BYTE>(128 + 100 * std::sin(2 * std::numbers::pi * hertz * t)));
    }
    return out;
}

std::vector<BYTE> MakeSwfFile(int width, int height)
{
    constexpr unsigned kTwipsPerPixel = 20;
    constexpr unsigned kRectBits = 16; // signed, enough for 1638 pixels
    std::vector<BYTE> out;
    PutText(out, "FWS");
    out.push_back(6);     // version
    // The length is written as zero here and patched by the loop at the end, once the size is
    // known.
    PutLe32(out, 0);      // the file's length, set at the end
    {
        BitWriter rect(out);
        // A 5-bit field gives the width of the four fields that follow: xmin, xmax, ymin and ymax
        // in twips, so 320 pixels is 6400.
        rect.Put(kRectBits, 5);
        rect.Put(0, kRectBits);
        rect.Put(static_cast<unsigned>(width) * kTwipsPerPixel, kRectBits);
        rect.Put(0, kRectBits);
        rect.Put(static_cast<unsigned>(height) * kTwipsPerPixel, kRectBits);
    }
    PutLe16(out, 12 << 8); // 12 frames a second (8.8 fixed point)
    PutLe16(out, 1);       // one frame
    // A short tag header is the code shifted left by 6 with the length in the low bits: ShowFrame
    // (1) with length 0 is 64.
    PutLe16(out, 1 << 6);  // ShowFrame
    PutLe16(out, 0);       // End
    // The file ends up as 3 + 1 + 4 + 9 + 8 = 25 bytes, stored low byte first at offset 4.
    const unsigned length = static_cast<unsigned>(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<size_t>(i)] = static_cast<BYTE>(length >> (8 * i));
    return out;
}

std::vector<BYTE> MakeMhtFile(const QString& title, const QString& text)
{
    // %1 appears twice, so the title is both the page's title and its heading; both texts are
    // HTML-escaped before insertion.
    const QByteArray page = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                           "<body><h1>%1</h1><p>%2</p></body></html>")
                                .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
                                .toUtf8();
    // The boundary named in the header must match the delimiter lines, including the closing one
    // with two trailing dashes.
    QByteArray mht = "MIME-Version: 1.0\r\n"
                     "Content-Type: multipart/related; boundary=\"kestrum-sample\"; type=\"text/html\"\r\n\r\n"
                     "--kestrum-sample\r\n"
                     "Content-Type: text/html; charset=\"utf-8\"\r\n"
                     "Content-Location: page.html\r\n\r\n";
    mht += page;
    mht += "\r\n--kestrum-sample--\r\n";
    return std::vector<BYTE>(mht.begin(), mht.end());
}

CZELResItem* MakeItem(DWORD dwType, const char* name, const char* keyword, const std::vector<BYTE>& bytes)
{
    // Returns a new item that the caller owns; MakeSamples wraps it in a unique_ptr at once.
    auto* pItem = new CZELResItem;
    pItem->SetType(dwType);
    pItem->SetName(name);
    pItem->SetKeyword(keyword);
    pItem->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    return pItem;
}

std::vector<std::unique_ptr<CZELResItem>> MakeSamples(SampleSet set)
{
    std::vector<std::unique_ptr<CZELResItem>> items;
    auto add = [&items](DWORD dwType, const char* name, const char* keyword, const std::vector<BYTE>& bytes) {
        items.emplace_back(MakeItem(dwType, name, keyword, bytes));
    };
    if (set == SampleSet::Document) {
        add(RESTYPE_ICON, "Red A", "red letter", MakeIconFile(QColor(220, 60, 30), 'A'));
        add(RESTYPE_ICON, "Green B", "green letter", MakeIconFile(QColor(40, 150, 60), 'B'));
        add(RESTYPE_ICON, "Blue C", "blue letter", MakeIconFile(QColor(40, 90, 200), 'C'));
        add(RESTYPE_CURSOR, "Orange arrow", "pointer", MakeCursorFile(QColor(250, 160, 30)));
        add(RESTYPE_CURSOR, "White arrow", "pointer", MakeCursorFile(Qt::white));
        add(RESTYPE_IMAGE, "Sunset", "warm sky",
            MakeJpegFile(320, 200, QColor(250, 120, 40), QColor(120, 20, 90), "Sunset"));
        add(RESTYPE_IMAGE, "Sea", "cool water", MakeJpegFile(320, 200, QColor(20, 120, 200), QColor(10, 40, 90), "Sea"));
        add(RESTYPE_GIF, "Red ball", "bouncing", MakeGifFile(120, 80, QColor(210, 40, 40), 6));
        add(RESTYPE_FLASH, "Title movie", "intro", MakeSwfFile(320, 240));
        add(RESTYPE_VIDEO, "Chime", "sound short", MakeWavFile(660, 400));
        add(RESTYPE_HTML, "Welcome page", "intro text", MakeMhtFile("Welcome", "A page of the sample document."));
    } else {
        add(RESTYPE_ICON, "Purple P", "shared letter", MakeIconFile(QColor(130, 60, 170), 'P'));
        add(RESTYPE_ICON, "Teal T", "shared letter", MakeIconFile(QColor(20, 140, 140), 'T'));
        add(RESTYPE_CURSOR, "Green arrow", "shared pointer", MakeCursorFile(QColor(60, 170, 60)));
        add(RESTYPE_IMAGE, "Forest", "green trees",
            MakeJpegFile(320, 200, QColor(40, 140, 60), QColor(10, 60, 30), "Forest"));
        add(RESTYPE_IMAGE, "Desert", "sand dunes",
            MakeJpegFile(320, 200, QColor(240, 200, 110), QColor(170, 100, 40), "Desert"));
        add(RESTYPE_GIF, "Blue ball", "bouncing shared", MakeGifFile(120, 80, QColor(40, 80, 210), 6));
        add(RESTYPE_FLASH, "Banner movie", "shared banner", MakeSwfFile(468, 60));
        add(RESTYPE_VIDEO, "Low tone", "sound shared", MakeWavFile(220, 600));
        add(RESTYPE_HTML, "Help page", "shared help", MakeMhtFile("Help", "A page of the shared database."));
    }
    return items;
}

void AddSampleResources(CZELKestrum& library)
{
    // Each item is released after AddResource, so the vector's destruction does not delete the
    // items now in the library's list.
    for (std::unique_ptr<CZELResItem>& item : MakeSamples(SampleSet::Document)) {
        library.AddResource(item.get());
        item.release();
    }
}
