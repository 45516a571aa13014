// ANSI text (the process's code page) to Qt's text and back, for the window
// code. Framework-internal.
#pragma once

#include <QString>

#include <string_view>

#include "afx/core/string.h"

namespace afx::internal {

QString FromAnsi(std::string_view text);
inline QString FromAnsi(LPCSTR text)
{
    return FromAnsi(std::string_view(text ? text : ""));
}
CString ToAnsi(const QString& text);
// Copies the text as ANSI text into a buffer of nMaxCount bytes, cut at a
// whole character so that it fits with its terminator, as the Windows ANSI
// calls do. Returns the bytes copied, terminator not counted; 0 (nothing
// written) without a buffer.
int CopyAnsiText(const QString& text, LPSTR lpszBuffer, int nMaxCount);

// The text without its mnemonic marks: "&Save" is "Save", "&&" is "&".
QString WithoutMnemonic(const QString& text);

} // namespace afx::internal
