/*
 * Forwards each printf-style trace message, with its argument list, to the framework's debug
 * output.
 */
#include "kestrum/model/trace.h"

#include <cstdarg>

#include "afx/afx.h"

CResTrace g_resTrace AFX_MODULE_STATIC;

void CResTrace::Trace(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AfxTraceV(pszFormat, args);
    va_end(args);
}
