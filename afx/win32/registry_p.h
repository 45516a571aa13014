// Reading one key out of a registry store's REGEDIT4 text (the format is
// described in registry.h). Framework-internal.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "afx/win32/types.h"

namespace afx::internal {

struct RegistryValue {
    std::string name; // "" for the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegistryKeyContent {
    enum State {
        Absent,  // the text does not mention the key
        Present, // a section names the key or a key below it
        Removed, // a [-...] section removed the key (or a key above it) last
    };
    State state = Absent;
    // By name in ASCII lower case, which is how values are found.
    std::map<std::string, RegistryValue> values;
};

// The key at path below the root called rootName ("HKEY_LOCAL_MACHINE"), as
// the store text leaves it. path's parts are separated by single
// backslashes; "" is the root itself. Names compare without regard to
// ASCII case. A text without the REGEDIT4 header holds nothing.
RegistryKeyContent ReadRegistryKey(std::string_view text, std::string_view rootName, std::string_view path);

// Key and value names compare without regard to ASCII case; this is the
// form in which they do (values are kept under it).
std::string RegistryNameKey(std::string_view name);
bool RegistryNamesEqual(std::string_view a, std::string_view b);
// Whether key lies below ancestor; every key but the root lies below "".
bool RegistryKeyIsBelow(std::string_view key, std::string_view ancestor);
// A key path whose every part is there: no leading, doubled or trailing
// backslash ("" is the root).
bool RegistryPathIsWellFormed(std::string_view path);

// How many keys RegOpenKeyExA has opened that RegCloseKey has not closed
// yet: what a test looks at to find a key left open.
std::size_t CountOpenRegistryKeys();

} // namespace afx::internal
