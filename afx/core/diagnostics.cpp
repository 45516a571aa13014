/*
 * Backs the diagnostic macros: AfxTrace gathers its variable arguments for AfxTraceV, which
 * formats them into a CString and sends the text to the debug output. A failed assertion is
 * reported on both the debug output and standard error, and then the process aborts.
 */
#include "afx/core/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "afx/core/exceptions.h"
#include "afx/win32/debug_output.h"

void AfxTrace(LPCSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    AfxTraceV(lpszFormat, args);
    va_end(args);
}

void AfxTraceV(LPCSTR lpszFormat, va_list args)
{
    CString text;
    try {
        text.FormatV(lpszFormat, args);
    } catch (CMemoryException* e) {
        // A message that cannot be formatted is dropped: tracing never
        // changes what the program does.
        e->Delete();
        return;
    }
    OutputDebugStringA(text);
}

void AfxAssertFailedLine(LPCSTR lpszFileName, int nLine, LPCSTR lpszWhat)
{
    char text[1024];
    // snprintf cuts a longer report at 1023 characters rather than writing past the end of text.
    std::snprintf(text, sizeof text, "%s(%d): %s failed\n", lpszFileName, nLine, lpszWhat);
    OutputDebugStringA(text);
    std::fputs(text, stderr);
    std::fflush(stderr);
    std::abort();
}

void AfxAssertValidObject(const CObject* pOb, LPCSTR lpszFileName, int nLine, LPCSTR lpszWhat)
{
    if (!pOb)
        AfxAssertFailedLine(lpszFileName, nLine, lpszWhat);
    pOb->AssertValid();
}
