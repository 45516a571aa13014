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

} // namespace afx::internal
