/*
 * Reads fixed-width fields in little- or big-endian order and carves smaller views out of a byte
 * view. Each read first asks Has whether every byte it needs lies inside the view, and answers
 * nothing otherwise. Long is Dword with the bits read as signed. Sub and From point into the same
 * bytes rather than copying them.
 */
#include "afx/win32/byte_view_p.h"

#include <cstring>

namespace afx::internal {

std::optional<BYTE> ByteView::Byte(std::size_t offset) const
{
    if (!Has(offset, 1))
        return std::nullopt;
    return m_data[offset];
}

std::optional<WORD> ByteView::Word(std::size_t offset) const
{
    if (!Has(offset, 2))
        return std::nullopt;
    // Example: bytes 0x34 0x12 give 0x1234. Each byte is promoted to int before the shift, so the
    // high byte keeps its bits.
    return static_cast<WORD>(m_data[offset] | (m_data[offset + 1] << 8));
}

std::optional<DWORD> ByteView::Dword(std::size_t offset) const
{
    if (!Has(offset, 4))
        return std::nullopt;
    return static_cast<DWORD>(m_data[offset]) | (static_cast<DWORD>(m_data[offset + 1]) << 8) |
           (static_cast<DWORD>(m_data[offset + 2]) << 16) | (static_cast<DWORD>(m_data[offset + 3]) << 24);
}

std::optional<LONG> ByteView::Long(std::size_t offset) const
{
    std::optional<DWORD> value = Dword(offset);
    if (!value)
        return std::nullopt;
    // The cast keeps the bit pattern, so a stored 0xFFFFFFFF reads as -1.
    return static_cast<LONG>(*value);
}

std::optional<WORD> ByteView::BigWord(std::size_t offset) const
{
    if (!Has(offset, 2))
        return std::nullopt;
    // Example: bytes 0x12 0x34 give 0x1234, the reverse of Word.
    return static_cast<WORD>((m_data[offset] << 8) | m_data[offset + 1]);
}

std::optional<DWORD> ByteView::BigDword(std::size_t offset) const
{
    if (!Has(offset, 4))
        return std::nullopt;
    return (static_cast<DWORD>(m_data[offset]) << 24) | (static_cast<DWORD>(m_data[offset + 1]) << 16) |
           (static_cast<DWORD>(m_data[offset + 2]) << 8) | static_cast<DWORD>(m_data[offset + 3]);
}

std::optional<ByteView> ByteView::Sub(std::size_t offset, std::size_t count) const
{
    if (!Has(offset, count))
        return std::nullopt;
    return ByteView(m_data + offset, count);
}

std::optional<ByteView> ByteView::From(std::size_t offset) const
{
    // Only the offset needs checking here. An offset equal to the size is allowed and gives an
    // empty view.
    if (offset > m_size)
        return std::nullopt;
    return ByteView(m_data + offset, m_size - offset);
}

bool ByteView::StartsWith(const BYTE* prefix, std::size_t count) const
{
    // Has(0, count) runs before memcmp, so a prefix longer than the view never matches and memcmp
    // never reads past the end.
    return Has(0, count) && std::memcmp(m_data, prefix, count) == 0;
}

bool ByteView::Matches(std::size_t offset, const char* bytes, std::size_t count) const
{
    return Has(offset, count) && std::memcmp(m_data + offset, bytes, count) == 0;
}

} // namespace afx::internal
