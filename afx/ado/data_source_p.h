// Framework-internal: from a connection text to an open engine. The text
// names a provider and a data source; a data source that is a data link
// file is followed to the connection text it holds. Texts that hold a
// password are refused.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "afx/ado/engine_p.h"

namespace afx::internal {

// The most a data link file holds: a few lines of text. A larger file is
// taken for a database file.
constexpr size_t kMaxDataLinkBytes = 16 * 1024;

// Opens the data source that the connection text (UTF-8) names, for reading
// only when readOnly. Raises AdoFailure.
std::shared_ptr<Engine> OpenDataSource(std::string_view connectionText, bool readOnly);

// The connection text in a data link file's bytes: the first line that is
// neither blank nor a comment (';' first) after the first line, which is
// "[oledb]" (any case; UTF-8 or UTF-16 with its byte order mark). Nothing
// when the bytes are no data link file; an empty text when the file holds
// no connection text.
std::optional<std::string> DataLinkText(const std::vector<BYTE>& bytes);

} // namespace afx::internal
