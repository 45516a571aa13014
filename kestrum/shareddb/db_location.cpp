#include "kestrum/shareddb/db_location.h"

#include <cctype>
#include <climits>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "afx/win32/path.h"
#include "kestrum/model/module.h"

CString DatabasePathBeside(HMODULE hModule)
{
    // Sized for the platform: a path cut to fit would open another file.
    char szModule[PATH_MAX];
    DWORD nLength = GetModuleFileName(hModule, szModule, sizeof szModule);
    if (nLength == 0 || nLength >= sizeof szModule - 1)
        return CString();
    AfxPathParts parts = AfxSplitPath(szModule);
    CString strPath;
    strPath.Format("%s%sResource.mdb", parts.drive.c_str(), parts.dir.c_str());
    return strPath;
}

CString ModuleDatabasePath()
{
    return DatabasePathBeside(g_hKestrumInstance);
}

CString ExecutableDatabasePath()
{
    return DatabasePathBeside(nullptr);
}

bool DatabaseFileExists(const CString& strPath)
{
    struct stat st;
    return !strPath.IsEmpty() && ::stat(strPath, &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace {

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The path as one value of a connection text. A path that a reader of the
// text would cut or trim (a ';', a leading quote, blanks at either end)
// goes in quotes: double ones, or single ones when the path holds double
// quotes but no single ones; a quote like the enclosing ones is doubled.
// Every other path stands as it is.
CString ConnectionValue(const CString& strPath)
{
    std::string_view path(strPath.GetString(), static_cast<size_t>(strPath.GetLength()));
    bool cut = path.find(';') != std::string_view::npos;
    bool trimmed = !path.empty() && (IsBlank(path.front()) || IsBlank(path.back()));
    bool readAsQuoted = !path.empty() && (path.front() == '"' || path.front() == '\'');
    if (!cut && !trimmed && !readAsQuoted)
        return strPath;
    bool singleReadsBetter = path.find('"') != std::string_view::npos && path.find('\'') == std::string_view::npos;
    char quote = singleReadsBetter ? '\'' : '"';
    std::string value(1, quote);
    for (char c : path) {
        value += c;
        if (c == quote)
            value += c;
    }
    value += quote;
    return CString(std::move(value));
}

} // namespace

CString ConnectionText(const CString& strPath)
{
    return CString("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=") + ConnectionValue(strPath);
}
