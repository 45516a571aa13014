// Feeds arbitrary bytes to the registry store reader as a store of
// HKEY_LOCAL_MACHINE, asks it for a few keys, and checks that what comes
// back is well formed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "afx/win32/registry_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace afx::internal;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view path : {"", "A", "SOFTWARE\\Vendor", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
                                                               "Paths\\IEXPLORE.EXE"}) {
        const RegistryKeyContent key = ReadRegistryKey(text, "HKEY_LOCAL_MACHINE", path);
        if (key.state != RegistryKeyContent::Present && !key.values.empty())
            __builtin_trap();
        for (const auto& [name, value] : key.values) {
            // Every byte of a value stands for at least one of the text.
            if (name != RegistryNameKey(value.name) || value.data.size() > size)
                __builtin_trap();
        }
    }
    return 0;
}
