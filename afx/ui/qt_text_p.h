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

// The text without its mnemonic marks: "&Save" is "Save", "&&" is "&".
QString WithoutMnemonic(const QString& text);

} // namespace afx::internal
