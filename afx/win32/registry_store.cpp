// The REGEDIT4 reader. A store file may come from anywhere, so the reader
// takes one pass over the text, keeps only the key it was asked for, and
// passes over any line it cannot read rather than trusting it.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "afx/win32/text_p.h"
#include "afx/win32/registry.h"
#include "afx/win32/registry_p.h"

namespace afx::internal {
namespace {

// The first line that is neither blank nor a ';' comment must equal this after trimming, in this
// exact case; otherwise ReadRegistryKey returns an Absent key with no values.
constexpr std::string_view kHeader = "REGEDIT4";
// The UTF-8 byte order mark is dropped once from the front of the text, so an editor that adds it
// does not spoil the header match.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && RegistryNamesEqual(s.substr(0, prefix.size()), prefix);
}

// Returns nothing for an empty item, one longer than maxDigits, or any character that is not a hex
// digit (blanks and "0x" included). With maxDigits at most 8 the value fits 32 bits: "1F" gives
// 31, "ff" with a limit of 2 gives 255.
std::optional<std::uint32_t> HexNumber(std::string_view digits, std::size_t maxDigits)
{
    if (digits.empty() || digits.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const char d = LowerAscii(c);
        int digit;
        if (d >= '0' && d <= '9')
            digit = d - '0';
        else if (d >= 'a' && d <= 'f')
            digit = d - 'a' + 10;
        else
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// A quoted text at the start of s, its escapes (\\ and \") resolved; other
// backslashes stand for themselves. rest receives what follows the closing
// quote.
std::optional<std::string> Quoted(std::string_view s, std::string_view* rest)
{
    // An unterminated quote gives nothing and leaves *rest untouched. For the input "a\"b\q"=1,
    // the text is a"b\q and rest is =1, since \q is no escape and keeps its backslash.
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            text += s[++i];
        } else if (c == '"') {
            *rest = s.substr(i + 1);
            return text;
        } else {
            text += c;
        }
    }
    return std::nullopt;
}

// A comma-separated list of bytes in hexadecimal; a comma may end it.
std::optional<std::vector<BYTE>> HexBytes(std::string_view list)
{
    // A blank list yields no bytes, which is still a value. "01, ff," gives 01 ff, because the
    // trailing comma leaves an empty rest that ends the loop. "01,,02" fails, because its empty
    // middle item is rejected, and so does any item of more than two digits.
    std::vector<BYTE> bytes;
    list = TrimBlanks(list);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = TrimBlanks(list.substr(0, comma));
        std::optional<std::uint32_t> byte = HexNumber(item, 2);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<BYTE>(*byte));
        if (comma == std::string_view::npos)
            break;
        list = TrimBlanks(list.substr(comma + 1));
    }
    return bytes;
}

// What a value line says about its value.
struct ValueLine {
    std::string name;
    // Set for "=-"; value then stays default.
    bool remove = false;
    RegistryValue value;
};

// A quoted text becomes REG_SZ: its bytes plus a terminating zero, with nothing but blanks allowed
// after the closing quote. dword: takes up to 8 hex digits. hex: is REG_BINARY, and hex(N): takes
// the type N in hex, e.g. hex(7):. Any other form is rejected.
std::optional<RegistryValue> ValueData(std::string_view data)
{
    RegistryValue value;
    if (!data.empty() && data.front() == '"') {
        std::string_view rest;
        std::optional<std::string> text = Quoted(data, &rest);
        if (!text || !TrimBlanks(rest).empty())
            return std::nullopt;
        value.type = REG_SZ;
        value.data.assign(text->begin(), text->end());
        value.data.push_back(0);
        return value;
    }
    if (StartsWithNoCase(data, "dword:")) {
        std::optional<std::uint32_t> number = HexNumber(TrimBlanks(data.substr(6)), 8);
        if (!number)
            return std::nullopt;
        value.type = REG_DWORD;
        // Least significant byte first: dword:00000102 is stored as 02 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            value.data.push_back(static_cast<BYTE>(*number >> shift));
        return value;
    }
    if (StartsWithNoCase(data, "hex:")) {
        value.type = REG_BINARY;
        data.remove_prefix(4);
    } else if (StartsWithNoCase(data, "hex(")) {
        // "hex():" leaves an empty type, which HexNumber rejects.
        const std::size_t close = data.find("):");
        std::optional<std::uint32_t> type =
            close == std::string_view::npos ? std::nullopt : HexNumber(data.substr(4, close - 4), 8);
        if (!type)
            return std::nullopt;
        value.type = *type;
        data.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }
    std::optional<std::vector<BYTE>> bytes = HexBytes(data);
    if (!bytes)
        return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

// @=... or "name"=...
std::optional<ValueLine> ParseValueLine(std::string_view line)
{
    ValueLine parsed;
    std::string_view rest;
    // The caller passes only lines starting with '@' or '"', so front() has a character to read.
    if (line.front() == '@') {
        rest = line.substr(1);
    } else {
        std::optional<std::string> name = Quoted(line, &rest);
        if (!name)
            return std::nullopt;
        parsed.name = std::move(*name);
    }
    rest = TrimBlanks(rest);
    if (rest.empty() || rest.front() != '=')
        return std::nullopt;
    rest = TrimBlanks(rest.substr(1));
    if (rest == "-") {
        parsed.remove = true;
        return parsed;
    }
    std::optional<RegistryValue> value = ValueData(rest);
    if (!value)
        return std::nullopt;
    parsed.value = std::move(*value);
    // The value keeps its name as written; only the map key is lowered.
    parsed.value.name = parsed.name;
    return parsed;
}

// The text's lines, a line ending in a backslash joined with the next (as
// long hex lists are written), each without its line break.
class LogicalLines {
public:
    // Holds a view, so the text must outlive the object.
    explicit LogicalLines(std::string_view text) : m_text(text) {}

    bool Next(std::string* line)
    {
        line->clear();
        bool continued = false;
        while (m_pos < m_text.size()) {
            // With no newline left, find gives npos and end becomes the text's size; m_pos then
            // passes the end and stops the loop.
            const std::size_t end = std::min(m_text.find('\n', m_pos), m_text.size());
            std::string_view physical = m_text.substr(m_pos, end - m_pos);
            m_pos = end + 1;
            physical = TrimBlanks(physical);
            // A section line is never joined with the next, even when it ends in a backslash. A
            // line that follows a continuation is appended even if it starts with '['. Example:
            // "hex:01,\" then "  02" reads as "hex:01,02".
            const bool section = !continued && !physical.empty() && physical.front() == '[';
            if (!section && !physical.empty() && physical.back() == '\\') {
                line->append(physical.substr(0, physical.size() - 1));
                continued = true;
                continue;
            }
            line->append(physical);
            return true;
        }
        // Text that ends during a continuation still yields the joined part.
        return continued;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

bool RegistryNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// "Software\Afx" is below "Software"; "SoftwareX" is not, because the next character must be a
// backslash. No key is below itself.
bool RegistryKeyIsBelow(std::string_view key, std::string_view ancestor)
{
    if (ancestor.empty())
        return !key.empty();
    return key.size() > ancestor.size() && key[ancestor.size()] == '\\' &&
           RegistryNamesEqual(key.substr(0, ancestor.size()), ancestor);
}

// "a\b" passes; "\a", "a\" and "a\\b" fail.
bool RegistryPathIsWellFormed(std::string_view path)
{
    return path.empty() ||
           (path.front() != '\\' && path.back() != '\\' && path.find("\\\\") == std::string_view::npos);
}

std::string RegistryNameKey(std::string_view name)
{
    std::string key(name);
    for (char& c : key)
        c = LowerAscii(c);
    return key;
}

// The pass keeps one running result. The last removal or section decides the state. Values gather
// across every section naming the key itself and are cleared only by a removal, so a key removed
// and named again starts empty.
RegistryKeyContent ReadRegistryKey(std::string_view text, std::string_view rootName, std::string_view path)
{
    RegistryKeyContent key;
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        text.remove_prefix(kUtf8Mark.size());
    LogicalLines lines(text);
    std::string line;
    bool headerSeen = false;
    bool inKey = false; // the values that follow are the key's own
    while (lines.Next(&line)) {
        const std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty() || trimmed.front() == ';')
            continue;
        if (!headerSeen) {
            if (trimmed != kHeader)
                return {};
            headerSeen = true;
            continue;
        }
        // Any '[' line ends the current key's values, even a malformed one that is then skipped,
        // so later values are not credited to the earlier key.
        if (trimmed.front() == '[') {
            inKey = false;
            if (trimmed.back() != ']')
                continue;
            std::string_view section = trimmed.substr(1, trimmed.size() - 2);
            const bool removal = !section.empty() && section.front() == '-';
            if (removal)
                section.remove_prefix(1);
            // The section's root must be this file's; the rest is below it.
            if (!StartsWithNoCase(section, rootName))
                continue;
            // With rootName HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINEX" is refused here.
            // "HKEY_LOCAL_MACHINE\" leaves below empty but a longer section, and is refused at the
            // next check. "HKEY_LOCAL_MACHINE" alone is the root.
            std::string_view below = section.substr(rootName.size());
            if (!below.empty() && below.front() != '\\')
                continue;
            if (!below.empty())
                below.remove_prefix(1);
            if (!RegistryPathIsWellFormed(below) || (below.empty() && section.size() != rootName.size()))
                continue;
            if (removal) {
                // A root cannot be removed.
                if (!below.empty() && (RegistryNamesEqual(below, path) || RegistryKeyIsBelow(path, below))) {
                    key.state = RegistryKeyContent::Removed;
                    key.values.clear();
                }
            } else if (RegistryNamesEqual(below, path)) {
                key.state = RegistryKeyContent::Present;
                inKey = true;
            } else if (RegistryKeyIsBelow(below, path)) {
                // Making a key makes every key above it.
                key.state = RegistryKeyContent::Present;
            }
            continue;
        }
        // Only lines directly under the key's own section count; a section of a key below path
        // leaves inKey false. Lines that cannot be read are skipped.
        if (!inKey || (trimmed.front() != '@' && trimmed.front() != '"'))
            continue;
        std::optional<ValueLine> value = ParseValueLine(trimmed);
        if (!value)
            continue;
        // Keys are lowered, so a later line of the same name in any case replaces or erases an
        // earlier one.
        if (value->remove)
            key.values.erase(RegistryNameKey(value->name));
        else
            key.values[RegistryNameKey(value->name)] = std::move(value->value);
    }
    return key;
}

} // namespace afx::internal
