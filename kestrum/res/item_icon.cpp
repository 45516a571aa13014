#include "kestrum/res/item_icon.h"

#include <array>
#include <string_view>

namespace {

// A sheet of paper with its corner turned down and a landscape on it: a
// resource file. '.' is transparent.
constexpr int kSide = 16;
constexpr std::array<std::string_view, kSide> kPicture = {
    "..kkkkkkkkk.....",
    "..kwwwwwwwkk....",
    "..kwwwwwwwkfk...",
    "..kwwwwwwwkffk..",
    "..kwwwwwwwkkkk..",
    "..kwwwwwwwwwwk..",
    "..kwsssssssswk..",
    "..kwssssssyywk..",
    "..kwssssssyywk..",
    "..kwsssgsssswk..",
    "..kwssgggssdwk..",
    "..kwsgggggddwk..",
    "..kwggggggddwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
};

struct Colour {
    char symbol;
    BYTE red, green, blue;
};

// The palette's first entries; the other entries of the 256 are black.
// Transparent pixels take entry 0, black, as the mask asks of them.
constexpr char kTransparent = '.';
constexpr std::array<Colour, 8> kColours = {{
    {kTransparent, 0x00, 0x00, 0x00},
    {'k', 0x40, 0x40, 0x40}, // outline
    {'w', 0xFF, 0xFF, 0xFF}, // paper
    {'f', 0xC0, 0xC0, 0xC0}, // the turned-down corner
    {'s', 0x87, 0xCE, 0xEB}, // sky
    {'y', 0xFF, 0xCC, 0x00}, // sun
    {'g', 0x3C, 0xB3, 0x71}, // hill
    {'d', 0x2E, 0x7D, 0x4F}, // the far hill
}};

constexpr int IndexOf(char symbol)
{
    for (std::size_t i = 0; i < kColours.size(); ++i)
        if (kColours[i].symbol == symbol)
            return static_cast<int>(i);
    return -1;
}

constexpr bool PictureIsWellFormed()
{
    for (std::string_view row : kPicture) {
        if (row.size() != kSide)
            return false;
        for (char symbol : row)
            if (IndexOf(symbol) < 0)
                return false;
    }
    return true;
}
static_assert(PictureIsWellFormed(), "every row is 16 pixels of colours in the palette");

constexpr DWORD kPaletteEntries = 256;
constexpr DWORD kInfoHeaderBytes = 40;
constexpr DWORD kColourRowBytes = kSide;  // one byte a pixel, already a multiple of 4
constexpr DWORD kMaskRowBytes = 4;        // one bit a pixel, rows padded to 32 bits
constexpr DWORD kDirectoryBytes = 6 + 16; // ICONDIR and its one entry
constexpr DWORD kImageBytes = kInfoHeaderBytes + kPaletteEntries * 4 + kSide * (kColourRowBytes + kMaskRowBytes);

class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<BYTE>& bytes) : m_bytes(bytes) {}
    void Byte(BYTE value) { m_bytes.push_back(value); }
    void Word(WORD value)
    {
        Byte(static_cast<BYTE>(value));
        Byte(static_cast<BYTE>(value >> 8));
    }
    void Dword(DWORD value)
    {
        Word(static_cast<WORD>(value));
        Word(static_cast<WORD>(value >> 16));
    }

private:
    std::vector<BYTE>& m_bytes;
};

std::vector<BYTE> MakeIconFile()
{
    std::vector<BYTE> bytes;
    bytes.reserve(kDirectoryBytes + kImageBytes);
    LittleEndianWriter out(bytes);

    // ICONDIR: reserved, type 1 (icon), one image.
    out.Word(0);
    out.Word(1);
    out.Word(1);
    // ICONDIRENTRY: 16 by 16, 0 for a 256-colour palette, reserved, one
    // plane, 8 bits a pixel, the image's size and where it starts.
    out.Byte(kSide);
    out.Byte(kSide);
    out.Byte(0);
    out.Byte(0);
    out.Word(1);
    out.Word(8);
    out.Dword(kImageBytes);
    out.Dword(kDirectoryBytes);

    // BITMAPINFOHEADER: the height counts the colour rows and the mask rows.
    out.Dword(kInfoHeaderBytes);
    out.Dword(kSide);
    out.Dword(2 * kSide);
    out.Word(1);
    out.Word(8);
    out.Dword(0); // uncompressed
    out.Dword(kSide * (kColourRowBytes + kMaskRowBytes));
    out.Dword(0);
    out.Dword(0);
    out.Dword(0); // every colour of the palette
    out.Dword(0);

    // The palette, as blue, green, red and a reserved byte.
    for (DWORD i = 0; i < kPaletteEntries; ++i) {
        const Colour colour = i < kColours.size() ? kColours[i] : Colour{kTransparent, 0, 0, 0};
        out.Byte(colour.blue);
        out.Byte(colour.green);
        out.Byte(colour.red);
        out.Byte(0);
    }

    // Bitmaps store their bottom row first.
    for (int y = kSide - 1; y >= 0; --y)
        for (char symbol : kPicture[y])
            out.Byte(static_cast<BYTE>(IndexOf(symbol)));
    // The mask: a set bit lets the background through; the leftmost pixel
    // is the highest bit.
    for (int y = kSide - 1; y >= 0; --y) {
        DWORD row = 0;
        for (int x = 0; x < kSide; ++x)
            if (kPicture[y][x] == kTransparent)
                row |= 0x80000000u >> x;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.Byte(static_cast<BYTE>(row >> shift));
    }
    return bytes;
}

} // namespace

const std::vector<BYTE>& ResItemIconFile()
{
    static const std::vector<BYTE> file = MakeIconFile();
    return file;
}
