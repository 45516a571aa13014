#include "afx/ado/data_source_p.h"

#include <optional>

#include "afx/ado/ado_failure_p.h"
#include "afx/ado/connection_text_p.h"
#include "afx/ado/pg_engine_p.h"
#include "afx/ado/sqlite_engine_p.h"
#include "afx/win32/codepage.h"
#include "afx/win32/small_file_p.h"
#include "afx/win32/text_p.h"

namespace afx::internal {

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

bool IsProvider(const std::string& provider, const char* name)
{
    return Lower(TrimBlanks(provider)) == Lower(name);
}

// The connection text's keys that carry a password, under any of the names
// providers give them.
bool IsPasswordKey(const std::string& key)
{
    return key == "password" || key == "pwd" || (key.size() > 9 && key.ends_with(" password"));
}

// Bytes of a file's text as UTF-8: a UTF-16 text (with its byte order mark)
// is converted, a UTF-8 byte order mark dropped.
std::string TextOf(const std::vector<BYTE>& bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::u16string wide;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        return AfxWideToMultiByte(wide, CP_UTF8);
    }
    size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
}

// The folder part of a path, with its slash; "" for a bare name.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::shared_ptr<Engine> OpenParsed(const ConnectionText& text, bool readOnly, const std::string* linkFile);

// Opens the data source that a data link file's text names; display names
// the link file (UTF-8) in the texts of failures, which say that it named
// the data source.
std::shared_ptr<Engine> FollowLink(const std::string& linkText, const std::string& display, bool readOnly)
{
    std::optional<ConnectionText> parsed = ParseConnectionText(linkText);
    if (linkText.empty() || !parsed)
        AdoFail(adErrInvalidArgument, "The data link file " + Quoted(display) +
                                          " holds no connection text that can be read.");
    try {
        return OpenParsed(*parsed, readOnly, &display);
    } catch (AdoFailure& failure) {
        failure.description += " The data link file " + Quoted(display) + " names this data source.";
        throw;
    }
}

std::shared_ptr<Engine> OpenFile(const std::string& source, bool readOnly, const std::string* linkFile)
{
    // A relative path in a data link file is taken from the file's folder.
    std::string utf8 = source;
    if (linkFile && !utf8.empty() && utf8.front() != '/')
        utf8 = FolderOf(*linkFile) + utf8;
    // The path reaches the file system in the ANSI code page, as the caller
    // wrote it; the texts of errors name it in UTF-8.
    const std::string path = AfxWideToMultiByte(AfxMultiByteToWide(utf8, CP_UTF8), CP_ACP);
    // A small file that starts as a data link file is one. Reading it never
    // blocks (a pipe is no regular file) and never takes more than a link
    // file can hold.
    if (std::optional<std::vector<BYTE>> bytes = ReadSmallRegularFile(path.c_str(), kMaxDataLinkBytes)) {
        if (std::optional<std::string> text = DataLinkText(*bytes)) {
            if (linkFile)
                AdoFail(adErrInvalidArgument, Quoted(utf8) + " is another data link file; a data link file must "
                                                             "name the data source itself.");
            return FollowLink(*text, utf8, readOnly);
        }
    }
    return SqliteDatabase::Open(path, utf8, readOnly);
}

std::shared_ptr<Engine> OpenParsed(const ConnectionText& text, bool readOnly, const std::string* linkFile)
{
    for (const auto& [key, value] : text.entries) {
        if (IsPasswordKey(key) && !value.empty())
            FailPasswordInText();
    }
    std::optional<std::string> provider = text.Value("provider");
    if (!provider)
        AdoFail(adErrProviderNotFound);
    std::optional<std::string> source = text.Value("data source");
    if (!source || source->empty())
        AdoFail(E_FAIL, "The connection text names no Data Source.");
    if (IsProvider(*provider, AFX_ADO_PROVIDER_JET))
        return OpenFile(*source, readOnly, linkFile);
    if (IsProvider(*provider, AFX_ADO_PROVIDER_POSTGRESQL))
        return OpenPostgreSql(*source, readOnly);
    AdoFail(adErrProviderNotFound);
}

} // namespace

std::optional<std::string> DataLinkText(const std::vector<BYTE>& bytes)
{
    const std::string text = TextOf(bytes);
    std::string_view rest(text);
    bool header = false;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = TrimBlanks(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!header) {
            if (line.empty())
                continue;
            if (Lower(line) != "[oledb]")
                return std::nullopt;
            header = true;
            continue;
        }
        if (line.empty() || line.front() == ';')
            continue;
        return std::string(line);
    }
    if (!header)
        return std::nullopt;
    return std::string();
}

std::shared_ptr<Engine> OpenDataSource(std::string_view connectionText, bool readOnly)
{
    std::optional<ConnectionText> parsed = ParseConnectionText(connectionText);
    if (!parsed)
        AdoFail(adErrInvalidArgument, "The connection text is not understood.");
    return OpenParsed(*parsed, readOnly, nullptr);
}

} // namespace afx::internal
