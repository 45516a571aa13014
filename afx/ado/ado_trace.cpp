#include "afx/ado/ado_trace.h"

#include "afx/ado/ado_trace_p.h"
#include "afx/win32/trace_hook_p.h"

namespace afx::internal {

namespace {

TraceHook<void(const char*)>& Receiver()
{
    // Never destroyed: a connection closed by a static destructor may still
    // run a statement.
    static auto* receiver = new TraceHook<void(const char*)>;
    return *receiver;
}

} // namespace

bool AdoTracing() noexcept
{
    return Receiver().IsSet();
}

void AdoTrace(const char* event)
{
    Receiver()(event);
}

} // namespace afx::internal

AfxAdoTrace AfxAdoSetTrace(AfxAdoTrace trace)
{
    return afx::internal::Receiver().Set(std::move(trace));
}
