// The module-wide trace sink. Messages go to the framework's debug output,
// which discards them unless a debug log is configured.
#pragma once

#include "afx/core/string.h"

class CResTrace {
public:
    // printf-style, as the framework's AfxTrace: a CString argument goes on
    // as its characters.
    void Trace(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    template <class... Args>
        requires AfxPrintfNeedsConversion<Args...>
    void Trace(const char* pszFormat, const Args&... args)
    {
        Trace(pszFormat, AfxPrintfArg(args)...);
    }
};

extern CResTrace g_resTrace;
