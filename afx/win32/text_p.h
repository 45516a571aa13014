// Small pieces of text handling that the framework's readers of text
// (connection texts, registry stores) share. Framework-internal.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace afx::internal {

// Blanks around words and at line ends: space, tab, CR and LF.
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Lower case for ASCII letters only: names that compare without regard to
// case do so whatever the locale, and other bytes stay as they are.
inline char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when no byte is 0x80 or more, nor a zero byte when kZeroToo. Eight
// bytes at a time: a list fill asks this of two texts a row.
template <bool kZeroToo>
bool NoByteAbove7FOrZero(std::string_view s)
{
    constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t found = 0;
    for (; n >= sizeof found; p += sizeof found, n -= sizeof found) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // The high bit of a byte of 0x80 or more; and, from the
        // subtraction, a high bit in a word that holds a zero byte.
        found |= kZeroToo ? word | ((word - kLowBits) & ~word) : word;
    }
    for (; n > 0; ++p, --n) {
        const unsigned char c = static_cast<unsigned char>(*p);
        found |= c | (kZeroToo && c == 0 ? 0x80u : 0u);
    }
    return (found & kHighBits) == 0;
}

// True when every byte is below 0x80.
inline bool IsAscii(std::string_view s)
{
    return NoByteAbove7FOrZero<false>(s);
}

// True when every byte is from 1 to 0x7F: ASCII, and whole as a C string.
inline bool IsAsciiWithoutZero(std::string_view s)
{
    return NoByteAbove7FOrZero<true>(s);
}

} // namespace afx::internal
