// Framework-internal: how the engine side sends the events of ado_trace.h.
#pragma once

namespace afx::internal {

// True while a receiver is installed: an event that costs something to make
// is made only then.
bool AdoTracing() noexcept;
// Sends an event to the receiver, if one is installed.
void AdoTrace(const char* event);

} // namespace afx::internal
