/*
 * Parses a connection text into ordered key/value entries. NormalKey normalizes each key, so
 * lookups through Value match regardless of case or inner spacing, and Value returns the last
 * entry of a repeated key. Any malformed part makes the whole parse yield nothing.
 */
#include "afx/ado/connection_text_p.h"

#include "afx/win32/text_p.h"

namespace afx::internal {

namespace {

using afx::internal::IsBlank;
using afx::internal::TrimBlanks;

// Trims the key, folds each run of inner blanks into one space and lowers ASCII letters, so "
// Data   Source " becomes "data source"; all other bytes pass unchanged.
std::string NormalKey(std::string_view key)
{
    std::string out;
    bool blank = false;
    for (char c : TrimBlanks(key)) {
        if (IsBlank(c)) {
            blank = true;
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

} // namespace

std::optional<std::string> ConnectionText::Value(std::string_view key) const
{
    std::optional<std::string> value;
    // Later duplicates overwrite earlier ones, so "Provider=a;Provider=b" gives "b". The key
    // passed in must already be in normalized form.
    for (const auto& entry : entries) {
        if (entry.first == key)
            value = entry.second;
    }
    return value;
}

std::optional<ConnectionText> ParseConnectionText(std::string_view text)
{
    ConnectionText result;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t equals = text.find('=', pos);
        size_t semicolon = text.find(';', pos);
        // This branch handles a part with no '=' before the next ';' or the end: ";;Provider=x"
        // skips the empty parts, while "abc;" fails.
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            // A part without a key: only blanks may stand there.
            size_t end = semicolon == std::string_view::npos ? text.size() : semicolon;
            if (!TrimBlanks(text.substr(pos, end - pos)).empty())
                return std::nullopt;
            pos = end + 1;
            continue;
        }
        std::string key = NormalKey(text.substr(pos, equals - pos));
        // A part such as "=x" has no key and fails.
        if (key.empty())
            return std::nullopt;
        size_t valueStart = equals + 1;
        while (valueStart < text.size() && IsBlank(text[valueStart]))
            ++valueStart;
        std::string value;
        size_t next;
        if (valueStart < text.size() && (text[valueStart] == '"' || text[valueStart] == '\'')) {
            // Inside quotes every character counts, and the quote itself is
            // written twice.
            char quote = text[valueStart];
            size_t at = valueStart + 1;
            // Each doubled quote becomes one quote and the scan goes on, so 'it''s' reads as it's.
            for (;;) {
                size_t close = text.find(quote, at);
                if (close == std::string_view::npos)
                    return std::nullopt;
                value.append(text.substr(at, close - at));
                if (close + 1 < text.size() && text[close + 1] == quote) {
                    value += quote;
                    at = close + 2;
                    continue;
                }
                next = close + 1;
                break;
            }
            while (next < text.size() && IsBlank(text[next]))
                ++next;
            // After the closing quote only blanks may come before ';' or the end, so 'a'b fails.
            if (next < text.size() && text[next] != ';')
                return std::nullopt;
        } else {
            next = text.find(';', valueStart);
            if (next == std::string_view::npos)
                next = text.size();
            // An unquoted value cannot hold ';' and loses the blanks at both ends.
            value = std::string(TrimBlanks(text.substr(valueStart, next - valueStart)));
        }
        result.entries.emplace_back(std::move(key), std::move(value));
        // Steps past the ';'. At the end of the text this lands beyond it and ends the loop.
        pos = next + 1;
    }
    return result;
}

} // namespace afx::internal
