// The MFC file dialog filter, read into Qt's name filters. Framework-internal.
#pragma once

#include <QStringList>

#include <string_view>

namespace afx::internal {

// "Icon file(*.ico)|*.ico||" to {"Icon file(*.ico) (*.ico)"}: each pair's
// description, then its patterns in parentheses, separated by blanks ("*.*",
// every file on Windows, becomes "*"). A missing final bar or a description
// without patterns ends the list there; empty patterns are left out.
QStringList NameFiltersOf(std::string_view filter);

} // namespace afx::internal
