// The diagnostics of MFC code: ASSERT, VERIFY, ASSERT_VALID, TRACE and
// DEBUG_NEW. As in MFC they check and report in a debug build (_DEBUG
// defined) and vanish in a release build, where VERIFY still evaluates its
// expression. A vanished diagnostic evaluates nothing, though its
// expressions still have to compile.
#pragma once

#include <cstdarg>

#include "afx/core/object.h"
#include "afx/core/string.h"

// Sends a printf-style message to the debug output (OutputDebugStringA). A
// CString argument goes on as its characters (see AfxPrintfArg). A message
// that cannot be formatted for lack of memory is dropped.
void AfxTrace(LPCSTR lpszFormat, ...) __attribute__((format(printf, 1, 2)));
void AfxTraceV(LPCSTR lpszFormat, va_list args) __attribute__((format(printf, 1, 0)));
template <class... Args>
    requires AfxPrintfNeedsConversion<Args...>
void AfxTrace(LPCSTR lpszFormat, const Args&... args)
{
    AfxTrace(lpszFormat, AfxPrintfArg(args)...);
}

// Reports "file(line): what failed" on the debug output and on standard
// error, then ends the process, as a failed assertion does.
[[noreturn]] void AfxAssertFailedLine(LPCSTR lpszFileName, int nLine, LPCSTR lpszWhat);
// Fails the assertion for a null object, else has the object check itself.
void AfxAssertValidObject(const CObject* pOb, LPCSTR lpszFileName, int nLine, LPCSTR lpszWhat);

#ifdef _DEBUG
#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailedLine(__FILE__, __LINE__, "ASSERT(" #f ")"))
#define VERIFY(f) ((f) ? (void)0 : AfxAssertFailedLine(__FILE__, __LINE__, "VERIFY(" #f ")"))
#define ASSERT_VALID(pOb) AfxAssertValidObject((pOb), __FILE__, __LINE__, "ASSERT_VALID(" #pOb ")")
#define TRACE(...) AfxTrace(__VA_ARGS__)
#else
#define ASSERT(f) ((void)sizeof(!(f)))
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(pOb) ((void)sizeof(static_cast<const CObject*>(pOb)))
#define TRACE(...) ((void)sizeof((AfxTrace(__VA_ARGS__), 0)))
#endif

#define TRACE0(sz) TRACE("%s", sz)
#define TRACE1(sz, p1) TRACE(sz, p1)
#define TRACE2(sz, p1, p2) TRACE(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) TRACE(sz, p1, p2, p3)

// MFC sources say "#define new DEBUG_NEW" in their debug builds.
#define DEBUG_NEW new
