// Small pieces of text handling that the framework's readers of text
// (connection texts, registry stores) share. Framework-internal.
#pragma once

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

} // namespace afx::internal
