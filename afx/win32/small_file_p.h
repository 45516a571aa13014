// Reading a small file whole, for readers of files that anyone may have put
// in their way (icons, registry stores). Framework-internal.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "afx/win32/types.h"

namespace afx::internal {

// The whole of a regular file of 1 to nMaxBytes bytes; nothing for a file
// that cannot be opened, is not a regular file (a FIFO, a device, a
// folder), is empty or is larger than nMaxBytes, whatever it grows to while
// it is read. Opening never blocks and never makes a terminal the process's
// own.
std::optional<std::vector<BYTE>> ReadSmallRegularFile(const char* path, std::size_t nMaxBytes);

} // namespace afx::internal
