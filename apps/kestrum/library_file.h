// A library file: a file whose archive holds one resource library record.
#pragma once

#include <functional>
#include <string>

#include "kestrum/kestrum.h"

namespace cli {

// Loads the library in the file, for reading. Only a regular file is read,
// and only when it is exactly one library record: another kind of file, a
// damaged record or trailing bytes are reported as such. Reports why when
// it cannot load and returns the exit code.
int LoadLibraryFile(const std::string& path, CZELKestrum& lib);

// Changes the library in the file: loads it as LoadLibraryFile does, lets
// change work on it and writes the result as a new version of the file. A
// lock is held from the load to the save, so a command changing the same
// library at the same time waits for this one and then works on its
// result. With create, a missing file starts as an empty library. change
// returns kOk to have the library saved, or the code of a failure it has
// reported, and the file is then left as it is; it may run more than once
// (on a fresh library each time) when another command made the file
// meanwhile. Reports every failure and returns the exit code.
int ChangeLibraryFile(const std::string& path, bool create, const std::function<int(CZELKestrum&)>& change);

} // namespace cli
