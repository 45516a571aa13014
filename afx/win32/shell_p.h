// Finding programs, for the shell and the registry's platform defaults.
// Framework-internal.
#pragma once

#include <string>

namespace afx::internal {

// The path of the executable regular file called name in the first folder
// of PATH that holds one; empty when none does. Only absolute folders of
// PATH are searched: an empty or relative entry would make the current
// folder decide which program runs.
std::string FindProgramOnPath(const std::string& name);

} // namespace afx::internal
