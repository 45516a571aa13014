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

// True when every byte is below 0x80. Eight bytes at a time: a list fill
// asks this of two texts a row.
inline bool IsAscii(std::string_view s)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t seen = 0;
    for (; n >= sizeof seen; p += sizeof seen, n -= sizeof seen) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        seen |= word;
    }
    for (; n > 0; ++p, --n)
        seen |= static_cast<unsigned char>(*p);
    return (seen & kHighBits) == 0;
}

// True when every byte is from 1 to 0x7F: ASCII, and whole as a C string.
inline bool IsAsciiWithoutZero(std::string_view s)
{
    constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t found = 0;
    for (; n >= sizeof found; p += sizeof found, n -= sizeof found) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // High bits: bytes of 0x80 or more, and (from the subtraction)
        // zero bytes; false alarms only in words that hold either.
        found |= word | ((word - kLowBits) & ~word);
    }
    for (; n > 0; ++p, --n) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0 || c >= 0x80)
            return false;
    }
    return (found & kHighBits) == 0;
}

} // namespace afx::internal
