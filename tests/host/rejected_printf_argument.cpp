// Must not compile: a std::string handed to a printf-style function of the
// framework would travel through C varargs as raw bytes and print garbage.
// Each case is compiled on its own and must fail for want of an AfxPrintfArg.
#include <string>

#include "afx/afx.h"

void Host()
{
    std::string text("text");
    CString out;
#if defined(CASE_FORMAT)
    out.Format("%s", text);
#elif defined(CASE_APPEND_FORMAT)
    out.AppendFormat("%d %s", 1, text);
#elif defined(CASE_TRACE)
    AfxTrace("%s %s", CString("a"), text);
#endif
}
