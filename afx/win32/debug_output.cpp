/*
 * Hands each debug message to the installed listener first. Then, when AFX_DEBUG_LOG named a file,
 * it appends the message to that file, which is opened once, adding a newline if the message lacks
 * one and flushing at once.
 */
#include "afx/win32/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "afx/win32/trace_hook_p.h"

namespace {

afx::internal::TraceHook<void(LPCSTR)>& Listener()
{
    // Never destroyed: a static destructor may still write a message.
    static auto* listener = new afx::internal::TraceHook<void(LPCSTR)>;
    return *listener;
}

FILE* LogFile()
{
    static FILE* file = [] {
        const char* path = std::getenv("AFX_DEBUG_LOG");
        if (!path || !*path)
            return static_cast<FILE*>(nullptr);
        if (std::strcmp(path, "-") == 0)
            return stderr;
        // The "e" mode flag is a glibc extension that opens the file close-on-exec.
        return std::fopen(path, "ae");
    }();
    return file;
}

} // namespace

void OutputDebugStringA(LPCSTR lpOutputString)
{
    if (!lpOutputString)
        return;
    Listener()(lpOutputString);
    if (FILE* file = LogFile()) {
        std::fputs(lpOutputString, file);
        size_t n = std::strlen(lpOutputString);
        // Example: "done" gets a newline added, "done\n" does not, and an empty message writes a
        // blank line.
        if (n == 0 || lpOutputString[n - 1] != '\n')
            std::fputc('\n', file);
        // Flushed at once so the file already holds each message if the process ends abruptly.
        std::fflush(file);
    }
}

AfxDebugListener AfxSetDebugListener(AfxDebugListener listener)
{
    return Listener().Set(std::move(listener));
}
