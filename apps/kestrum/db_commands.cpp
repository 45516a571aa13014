// kestrum db ...: commands on shared resource databases.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "afx/ado/ado.h"
#include "afx/core/replace_file.h"
#include "afx/ole/com_error.h"
#include "apps/kestrum/cli.h"
#include "kestrum/shareddb/db_location.h"
#include "kestrum/shareddb/res_table.h"
#include "kestrum/shareddb/row_item.h"

namespace cli {

namespace {

const char kRollbackJournal[] = "PRAGMA journal_mode=DELETE";

// Above this a row's ID reads as the ID of a local library's item.
constexpr long long kLargestRowId = 0x7FFFFFFF;

std::string Describe(const _com_error& e)
{
    _bstr_t description = e.Description();
    std::string text = static_cast<const char*>(description);
    return text.empty() ? e.ErrorMessage() : text;
}

// The integer a value holds, if it holds one.
std::optional<long long> IntegerOf(const _variant_t& value)
{
    switch (value.vt) {
    case VT_I4:
        return value.lVal;
    case VT_I8:
        return value.llVal;
    case VT_I2:
        return value.iVal;
    case VT_UI1:
        return value.bVal;
    default:
        return std::nullopt;
    }
}

// A value of any kind as text for a listing: binary data by its size.
std::string ValueText(const _variant_t& value)
{
    if (std::optional<long long> i = IntegerOf(value))
        return std::to_string(*i);
    switch (value.vt) {
    case VT_R8: {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value.dblVal);
        return text;
    }
    case VT_BSTR:
        return Printable(static_cast<const char*>(_bstr_t(value)));
    case VT_ARRAY | VT_UI1: {
        ULONG bytes = value.parray ? value.parray->rgsabound[0].cElements : 0;
        return "(" + std::to_string(bytes) + (bytes == 1 ? " byte)" : " bytes)");
    }
    case VT_NULL:
    case VT_EMPTY:
        return "NULL";
    default:
        return "?";
    }
}

_variant_t FieldValue(const FieldsPtr& fields, long position)
{
    return fields->GetItem(_variant_t(position))->GetValue();
}

// A DATABASE on the command line names a file (a database file, or a data
// link file naming a database) or, by its URI, a database on a PostgreSQL
// server.
bool IsServerUri(const std::string& named)
{
    return named.rfind("postgresql://", 0) == 0 || named.rfind("postgres://", 0) == 0;
}

// True when a URI carries a password: in its user information
// ("user:password@") or as a parameter. The tool never shows such a URI.
bool HoldsPassword(const std::string& uri)
{
    const size_t start = uri.find("://") + 3;
    const size_t end = uri.find_first_of("/?", start);
    const std::string authority = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
        return true;
    std::string lower = uri;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("password=") != std::string::npos;
}

// The connection text of a DATABASE.
std::string DatabaseText(const std::string& named)
{
    if (IsServerUri(named))
        return "Provider=" AFX_ADO_PROVIDER_POSTGRESQL "; Data Source=" + named;
    return ConnectionText(CString(named)).GetString();
}

// A recordset over the database, opened as the editing pages open theirs:
// on the connection text, with a connection of its own.
_RecordsetPtr OpenRows(const std::string& named, const CString& source, LockTypeEnum lock = adLockOptimistic)
{
    _RecordsetPtr rows;
    HRESULT hr = rows.CreateInstance(__uuidof(Recordset));
    if (FAILED(hr))
        _com_issue_error(hr);
    rows->Open(_variant_t(source.GetString()), _variant_t(DatabaseText(named).c_str()), adOpenDynamic, lock,
               adCmdText);
    return rows;
}

// An open connection to the database, for reading only when asked.
_ConnectionPtr Connect(const std::string& named, bool readOnly)
{
    _ConnectionPtr connection;
    HRESULT hr = connection.CreateInstance(__uuidof(Connection));
    if (FAILED(hr))
        _com_issue_error(hr);
    if (readOnly)
        connection->PutMode(adModeRead);
    connection->Open(_bstr_t(DatabaseText(named).c_str()), _bstr_t(""), _bstr_t(""), adConnectUnspecified);
    return connection;
}

_variant_t On(const _ConnectionPtr& connection)
{
    return _variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true);
}

// kOk when the command may go to the database the words name: an existing
// regular file, or a server's URI that it can show in its messages.
int RequireDatabase(const std::string& named)
{
    if (IsServerUri(named)) {
        // A URI goes into a connection text as it stands, and into messages.
        if (HoldsPassword(named))
            return Fail(kUsage, "a server's URI may not hold a password: put it in ~/.pgpass (or PGPASSWORD), "
                                "where the tool and every host find it");
        if (named.find_first_of(";\"'") != std::string::npos)
            return Fail(kUsage, named + ": write ';' and quotes in a URI as %3B, %22 and %27");
        return kOk;
    }
    struct stat st;
    if (::stat(named.c_str(), &st) != 0)
        return Fail(kFailed, named + ": no such database file (make one with: kestrum db init " + named + ")");
    return RequireRegularFile(named);
}

// Runs body on an existing database, turning database errors into a
// message that names the database and a failure code.
int Guarded(const std::string& named, const std::function<int()>& body)
{
    if (int code = RequireDatabase(named))
        return code;
    try {
        return body();
    } catch (_com_error& e) {
        return Fail(kFailed, named + ": " + Describe(e));
    } catch (CException* e) {
        char text[512] = {};
        e->GetErrorMessage(text, sizeof text);
        e->Delete();
        return Fail(kFailed, named + ": " + text);
    }
}

// The five columns of a resource table, which are read by position.
int RequireResourceColumns(const std::string& file, const FieldsPtr& fields)
{
    long columns = fields->GetCount();
    if (columns < 5)
        return Fail(kFailed, file + ": RESTABLE has " + std::to_string(columns) +
                                 " columns, not the five of a resource table (ID, NAME, TYPE, KEYWORD, CONTENT)");
    return kOk;
}

// A new row's ID is the one the database gives the table's key: a table
// whose first column is something else would give it an ID nobody can tell.
int RequireKeyedTable(const std::string& file, const _RecordsetPtr& rows)
{
    FieldsPtr fields = rows->GetFields();
    if (int code = RequireResourceColumns(file, fields))
        return code;
    if (!(fields->GetItem(_variant_t(0L))->GetAttributes() & adFldKeyColumn))
        return Fail(kFailed, file + ": the first column of RESTABLE is not its INTEGER PRIMARY KEY, so the ID of a "
                                    "new row could not be known; nothing was added");
    return kOk;
}

std::string NoIdsLeft(const std::string& file, long long id)
{
    return file + ": no IDs left in RESTABLE (the next would be " + std::to_string(id) +
           ", and IDs above 2147483647 name items of local libraries)";
}

// A new row takes the ID after the largest; once that is at the limit,
// adding can only fail. Fails early, before anything is written.
int RequireIdsLeft(const std::string& file, const _RecordsetPtr& rows)
{
    rows->MoveLast();
    if (rows->GetadoEOF())
        return kOk;
    std::optional<long long> last = IntegerOf(FieldValue(rows->GetFields(), 0));
    if (last && *last >= kLargestRowId)
        return Fail(kFailed, NoIdsLeft(file, *last + (*last < LLONG_MAX ? 1 : 0)) + "; nothing was added");
    return kOk;
}

// Adds the item's row and returns the ID the database gave it. A row whose
// ID the module could not address is deleted again at once; *why then
// says so and nothing is returned.
std::optional<DWORD> AddRow(const std::string& file, const _RecordsetPtr& rows, CZELResItem& item, std::string* why)
{
    AddItemRow(rows, &item);
    std::optional<long long> id = IntegerOf(FieldValue(rows->GetFields(), 0));
    if (id && *id >= 0 && *id <= kLargestRowId)
        return static_cast<DWORD>(*id);
    rows->Delete(adAffectCurrent);
    *why = id ? NoIdsLeft(file, *id) : file + ": the new row got no integer ID";
    return std::nullopt;
}

// As RefuseOutputOnInput, and also for the journal and write-ahead log the
// database keeps beside it under its own name: they come and go, and
// replacing one damages the database as surely as replacing the file. The
// engine keeps them beside the file that the name leads to, links followed.
int RefuseOutputOnDatabase(const std::string& out, const std::string& file)
{
    if (IsServerUri(file))
        return kOk;
    if (int code = RefuseOutputOnInput(out, file, "the database"))
        return code;
    auto split = [](const std::string& path) {
        size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::make_pair(std::string("."), path)
                                          : std::make_pair(path.substr(0, slash + 1), path.substr(slash + 1));
    };
    char resolved[PATH_MAX];
    auto [outDir, outName] = split(out);
    auto [fileDir, fileName] = split(::realpath(file.c_str(), resolved) ? std::string(resolved) : file);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (outName == fileName + suffix && SameFile(outDir, fileDir))
            return Fail(kUsage, out + ": the database " + file + " keeps its journal there; name another file to "
                                      "write to");
    }
    return kOk;
}

bool OnServer(const _ConnectionPtr& connection)
{
    return std::string(static_cast<const char*>(connection->GetProvider())) == AFX_ADO_PROVIDER_POSTGRESQL;
}

// True when the database has a table RESTABLE.
bool HasResTable(const _ConnectionPtr& connection)
{
    _RecordsetPtr rows;
    HRESULT hr = rows.CreateInstance(__uuidof(Recordset));
    if (FAILED(hr))
        _com_issue_error(hr);
    try {
        rows->Open(_variant_t("SELECT * FROM RESTABLE"), On(connection), adOpenDynamic, adLockReadOnly, adCmdText);
    } catch (_com_error& e) {
        if (e.Error() == DB_E_NOTABLE)
            return false;
        throw;
    }
    return true;
}

// The tables of an SQLite file other than RESTABLE and the engine's own.
std::string OtherTables(const _ConnectionPtr& connection)
{
    _RecordsetPtr tables;
    tables.CreateInstance(__uuidof(Recordset));
    tables->Open(_variant_t("SELECT * FROM sqlite_master WHERE type = 'table'"), On(connection), adOpenDynamic,
                 adLockReadOnly, adCmdText);
    std::string others;
    for (; !tables->GetadoEOF(); tables->MoveNext()) {
        CString name(ValueText(tables->GetFields()->GetItem(_variant_t("name"))->GetValue()).c_str());
        if (name.CompareNoCase("RESTABLE") != 0 && name.Left(7).CompareNoCase("sqlite_") != 0)
            others += std::string(others.empty() ? "" : ", ") + name.GetString();
    }
    return others;
}

// Makes RESTABLE in the database, as db init does: in a new file, or in a
// database that holds no tables (a database on a server may hold those of
// other programs). A database that has RESTABLE, or a file that holds other
// tables, is left exactly as it is. A file made here is removed again when
// the table cannot be made in it.
int MakeResTable(const std::string& named)
{
    bool made = false;
    struct stat st;
    if (!IsServerUri(named) && ::stat(named.c_str(), &st) != 0) {
        // An empty file is an empty database. Made so that a file another
        // program makes meanwhile is never replaced.
        CReplaceFile file;
        CFileException error;
        if (!file.Open(named.c_str(), CFile::modeCreate | CFile::modeWrite, &error))
            return Fail(kFailed, named + ": " + WriteFailure(error));
        made = true;
        try {
            file.Close();
        } catch (CFileException* e) {
            made = false;
            std::string message = named + ": " + WriteFailure(*e);
            bool madeMeanwhile = e->m_lOsError == EEXIST;
            e->Delete();
            if (!madeMeanwhile)
                return Fail(kFailed, message);
        }
    }
    int code = Guarded(named, [&] {
        // Look first, through a connection that only reads: what is not
        // to be changed is left exactly as it is.
        _ConnectionPtr reader = Connect(named, true);
        const bool onServer = OnServer(reader);
        if (HasResTable(reader))
            return Fail(kFailed, named + ": RESTABLE already exists; the " + (onServer ? "database" : "file") +
                                     " was left as it is");
        if (!onServer) {
            std::string others = OtherTables(reader);
            if (!others.empty())
                return Fail(kFailed, named + ": holds other tables (" + others +
                                         "), so it is some other program's database; RESTABLE was not added");
        }
        reader->Close();

        _ConnectionPtr connection = Connect(named, false);
        connection->Execute(_bstr_t(onServer ? kCreateResTableServerSql : kCreateResTableSql));
        // A rollback journal: between commits the file is whole by itself,
        // so a reader who may read it but not write its folder can open it.
        // A write-ahead log would need files beside it that such a reader
        // cannot make. Set after the table, so that an init that fails
        // leaves the file's mode as it was.
        if (!onServer)
            connection->Execute(_bstr_t(kRollbackJournal));
        connection->Close();
        return kOk;
    });
    if (code != kOk && made)
        ::unlink(named.c_str()); // leave nothing half made behind
    return code;
}

int Init(const Arguments& args)
{
    if (args.positional.size() != 1)
        return Fail(kUsage, "usage: kestrum db init DATABASE");
    const std::string& named = args.positional[0];
    if (int code = MakeResTable(named))
        return code;
    std::printf("%s: RESTABLE made\n", named.c_str());
    return kOk;
}

int Add(const Arguments& args)
{
    if (args.positional.size() != 2 || !args.Option("type"))
        return Fail(kUsage, "usage: kestrum db add DATABASE PATH --type TYPE [--name NAME] [--keyword KEYWORD]");
    const std::string& file = args.positional[0];
    const std::string& source = args.positional[1];
    std::optional<DWORD> type = TypeFromName(*args.Option("type"));
    if (!type)
        return Fail(kUsage, "unknown type '" + *args.Option("type") + "' (icon, cursor, image, gif, video, html, flash)");
    CZELResItem item;
    if (int code = ReadResource(source, *type, file, "the database", item))
        return code;
    item.SetName(CString(args.Option("name").value_or("")));
    item.SetKeyword(CString(args.Option("keyword").value_or("")));
    return Guarded(file, [&] {
        _RecordsetPtr rows = OpenRows(file, "SELECT * FROM RESTABLE");
        if (int code = RequireKeyedTable(file, rows))
            return code;
        if (int code = RequireIdsLeft(file, rows))
            return code;
        std::string why;
        std::optional<DWORD> id = AddRow(file, rows, item, &why);
        if (!id)
            return Fail(kFailed, why + "; nothing was added");
        std::printf("%s\n", FormatId(*id).c_str());
        return kOk;
    });
}

int List(const Arguments& args)
{
    if (args.positional.size() != 1)
        return Fail(kUsage, "usage: kestrum db list DATABASE [--type TYPE] [--keyword KEYWORD]");
    const std::string& file = args.positional[0];
    CString source("SELECT * FROM RESTABLE");
    if (auto typeName = args.Option("type")) {
        std::optional<DWORD> type = TypeFromName(*typeName);
        if (!type)
            return Fail(kUsage, "unknown type '" + *typeName + "'");
        source.Format("SELECT * FROM RESTABLE WHERE [TYPE]=%d", static_cast<int>(*type));
    }
    CString wanted(args.Option("keyword").value_or(""));
    wanted.MakeLower();
    return Guarded(file, [&] {
        _RecordsetPtr rows = OpenRows(file, source);
        FieldsPtr fields = rows->GetFields();
        if (int code = RequireResourceColumns(file, fields))
            return code;
        std::printf("%-10s %-7s %10s  %-24s %s\n", "ID", "TYPE", "BYTES", "NAME", "KEYWORD");
        int shown = 0;
        // Whatever a row holds is shown as it is: an ID the module cannot
        // address, a type of no kind, a name that is no text.
        auto text = [&fields](long position) {
            _variant_t value = FieldValue(fields, position);
            return value.vt == VT_NULL ? std::string() : ValueText(value);
        };
        for (; !rows->GetadoEOF(); rows->MoveNext()) {
            std::string keyword = text(3);
            CString lower(keyword.c_str());
            lower.MakeLower();
            if (lower.Find(wanted) < 0)
                continue;
            _variant_t idValue = FieldValue(fields, 0);
            std::optional<long long> id = IntegerOf(idValue);
            std::string idText = id && *id >= 0 && *id <= kLargestRowId ? FormatId(static_cast<DWORD>(*id))
                                                                        : ValueText(idValue);
            _variant_t typeValue = FieldValue(fields, 2);
            std::optional<long long> type = IntegerOf(typeValue);
            std::string typeText = type && *type >= 0 && *type <= 0xFFFFFFFFll ? TypeName(static_cast<DWORD>(*type))
                                                                                : "type " + ValueText(typeValue);
            long size = fields->GetItem(_variant_t(4L))->GetActualSize();
            std::printf("%-10s %-7s %10ld  %-24s %s\n", idText.c_str(), typeText.c_str(), size,
                        text(1).c_str(), keyword.c_str());
            ++shown;
        }
        std::printf("%d resources\n", shown);
        return kOk;
    });
}

int Export(const Arguments& args)
{
    if (args.positional.size() != 3)
        return Fail(kUsage, "usage: kestrum db export DATABASE ID OUT");
    const std::string& file = args.positional[0];
    std::optional<DWORD> id = ParseId(args.positional[1]);
    if (!id)
        return Fail(kUsage, "'" + args.positional[1] + "' is not an ID (decimal, or hexadecimal with 0x)");
    const std::string& out = args.positional[2];
    if (int code = RefuseOutputOnDatabase(out, file))
        return code;
    return Guarded(file, [&] {
        _RecordsetPtr rows = OpenRows(file, "SELECT * FROM RESTABLE");
        if (!FindRowOfID(rows, *id))
            return Fail(kFailed, file + ": no resource with ID " + FormatId(*id));
        std::unique_ptr<CZELResItem> item(ItemFromCurrentRow(rows));
        return SaveItemAs(*item, out);
    });
}

int Remove(const Arguments& args)
{
    if (args.positional.size() != 2)
        return Fail(kUsage, "usage: kestrum db remove DATABASE ID");
    const std::string& file = args.positional[0];
    std::optional<DWORD> id = ParseId(args.positional[1]);
    if (!id)
        return Fail(kUsage, "'" + args.positional[1] + "' is not an ID (decimal, or hexadecimal with 0x)");
    return Guarded(file, [&] {
        _RecordsetPtr rows = OpenRows(file, "SELECT * FROM RESTABLE");
        if (!FindRowOfID(rows, *id))
            return Fail(kFailed, file + ": no resource with ID " + FormatId(*id));
        DeleteItemRow(rows, *id);
        return kOk;
    });
}

// A progress bar on a terminal; nothing when standard error is not one.
class Progress {
public:
    explicit Progress(size_t total) : m_total(total), m_shown(::isatty(STDERR_FILENO)) {}
    ~Progress()
    {
        if (m_shown && m_total)
            std::fputc('\n', stderr);
    }
    void Step(size_t done, const std::string& name)
    {
        if (!m_shown || !m_total)
            return;
        const int width = 30;
        int filled = static_cast<int>(done * width / m_total);
        std::fprintf(stderr, "\r[%s%s] %zu/%zu %-30.30s", std::string(filled, '#').c_str(),
                     std::string(width - filled, ' ').c_str(), done, m_total, name.c_str());
        std::fflush(stderr);
    }

private:
    size_t m_total;
    bool m_shown;
};

// The rows a folder's files may already be in: by type, name and size,
// which a walk reads without the rows' bytes; the bytes are compared only
// where those three agree.
class ImportedRows {
public:
    explicit ImportedRows(const _RecordsetPtr& rows) : m_rows(rows)
    {
        FieldsPtr fields = rows->GetFields();
        for (rows->MoveFirst(); !rows->GetadoEOF(); rows->MoveNext()) {
            std::optional<long long> id = IntegerOf(FieldValue(fields, 0));
            std::optional<long long> type = IntegerOf(FieldValue(fields, 2));
            _variant_t name = FieldValue(fields, 1);
            // Only rows that can be found again by their ID.
            if (!id || *id < 0 || *id > kLargestRowId || !type || (name.vt != VT_BSTR && name.vt != VT_NULL))
                continue;
            std::string text = name.vt == VT_BSTR ? static_cast<const char*>(_bstr_t(name)) : "";
            long size = fields->GetItem(_variant_t(4L))->GetActualSize();
            Remember(static_cast<DWORD>(*type), text, size, static_cast<DWORD>(*id));
        }
    }

    // The ID of a row with the item's type, name and bytes, if there is one.
    std::optional<DWORD> Find(CZELResItem& item)
    {
        auto it = m_ids.find(Key{item.GetType(), item.GetName().GetString(), static_cast<long>(item.GetDataSize())});
        if (it == m_ids.end())
            return std::nullopt;
        for (DWORD id : it->second) {
            if (!FindRowOfID(m_rows, id))
                continue;
            std::unique_ptr<CZELResItem> row(ItemFromCurrentRow(m_rows));
            if (row->GetDataSize() == item.GetDataSize() &&
                std::equal(row->GetData()->GetData(), row->GetData()->GetData() + row->GetDataSize(),
                           item.GetData()->GetData()))
                return id;
        }
        return std::nullopt;
    }

    void Remember(DWORD type, const std::string& name, long size, DWORD id)
    {
        m_ids[Key{type, name, size}].push_back(id);
    }

private:
    using Key = std::tuple<DWORD, std::string, long>;
    _RecordsetPtr m_rows;
    std::map<Key, std::vector<DWORD>> m_ids;
};

int Import(const Arguments& args)
{
    if (args.positional.size() != 2)
        return Fail(kUsage, "usage: kestrum db import DATABASE DIR");
    const std::string& file = args.positional[0];
    const std::string& dir = args.positional[1];
    // Every entry but folders; what is no regular file (a broken link, a
    // pipe, a device) is reported as unreadable rather than opened.
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(d)) {
            std::string name = entry->d_name;
            struct stat st;
            bool folder = ::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            if (name != "." && name != ".." && !folder)
                names.push_back(name);
        }
        ::closedir(d);
    } else {
        return Fail(kFailed, dir + ": cannot read the folder");
    }
    std::sort(names.begin(), names.end());
    auto isRegularFile = [&dir](const std::string& name) {
        struct stat st;
        return ::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    return Guarded(file, [&] {
        _RecordsetPtr rows = OpenRows(file, "SELECT * FROM RESTABLE");
        if (int code = RequireKeyedTable(file, rows))
            return code;
        ImportedRows known(rows);
        size_t imported = 0;
        size_t already = 0;
        std::vector<std::string> skipped; // "NAME: why"
        std::vector<std::string> unreadable;
        // Each file's row is committed on its own. Should one fail, the
        // count says exactly what is in the database, and a second run
        // skips what is already there.
        auto stopped = [&](const std::string& name, const std::string& why) {
            return Fail(kFailed, why + "; the import stopped at " + dir + "/" + name + " with " +
                                     std::to_string(imported) + " files imported, which stay in the database "
                                     "(running it again adds the rest)");
        };
        Progress progress(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            const std::string path = dir + "/" + name;
            progress.Step(i, name);
            std::optional<DWORD> type = TypeFromExtension(name);
            if (!type) {
                skipped.push_back(name + ": no resource type for this extension");
                continue;
            }
            if (SameFile(path, file)) {
                skipped.push_back(name + ": this is the database itself");
                continue;
            }
            CZELResItem item;
            if (!isRegularFile(name) || !item.LoadResFile(CString(path), *type)) {
                unreadable.push_back(name);
                continue;
            }
            item.SetName(CString(name.substr(0, name.rfind('.'))));
            std::optional<DWORD> id;
            std::string why;
            try {
                if (known.Find(item)) {
                    ++already;
                    continue;
                }
                id = AddRow(file, rows, item, &why);
            } catch (_com_error& e) {
                why = file + ": " + Describe(e);
            }
            if (!id)
                return stopped(name, why);
            known.Remember(item.GetType(), item.GetName().GetString(), static_cast<long>(item.GetDataSize()), *id);
            ++imported;
        }
        progress.Step(names.size(), "");
        for (const std::string& name : unreadable)
            std::fprintf(stderr, "kestrum: %s/%s: cannot read, skipped\n", dir.c_str(), name.c_str());
        for (const std::string& note : skipped)
            std::fprintf(stderr, "kestrum: %s/%s, skipped\n", dir.c_str(), note.c_str());
        std::printf("imported %zu, skipped %zu (%zu unreadable, %zu already in the database)\n", imported,
                    skipped.size() + unreadable.size() + already, unreadable.size(), already);
        return unreadable.empty() ? kOk : kFailed;
    });
}

// True when both name one database: the same file under any name, or the
// same URI.
bool SameDatabase(const std::string& a, const std::string& b)
{
    return a == b || SameFile(a, b);
}

// Copies every row of SOURCE into the empty RESTABLE of TARGET, keys and
// all, in one transaction: the target gets every row or none. A TARGET
// file that does not exist is made as db init makes one.
int Copy(const Arguments& args)
{
    if (args.positional.size() != 2)
        return Fail(kUsage, "usage: kestrum db copy SOURCE TARGET");
    const std::string& source = args.positional[0];
    const std::string& target = args.positional[1];
    if (SameDatabase(source, target))
        return Fail(kUsage, target + ": this is the source database " + source + "; name another to copy to");
    if (int code = RequireDatabase(source))
        return code;
    struct stat st;
    const bool makeTarget = !IsServerUri(target) && ::stat(target.c_str(), &st) != 0;
    if (makeTarget) {
        if (int code = MakeResTable(target))
            return code;
    }
    size_t copied = 0;
    int code = Guarded(source, [&] {
        _RecordsetPtr from = OpenRows(source, "SELECT * FROM RESTABLE", adLockReadOnly);
        FieldsPtr in = from->GetFields();
        if (int code = RequireResourceColumns(source, in))
            return code;
        size_t total = 0;
        for (from->MoveFirst(); !from->GetadoEOF(); from->MoveNext())
            ++total;
        return Guarded(target, [&] {
            _ConnectionPtr connection = Connect(target, false);
            _RecordsetPtr to;
            to.CreateInstance(__uuidof(Recordset));
            to->Open(_variant_t("SELECT * FROM RESTABLE"), On(connection), adOpenDynamic, adLockOptimistic,
                     adCmdText);
            if (int code = RequireKeyedTable(target, to))
                return code;
            if (!to->GetadoEOF())
                return Fail(kFailed, target + ": RESTABLE already holds rows; db copy fills only an empty one, so "
                                              "that no row is lost or given twice");
            FieldsPtr out = to->GetFields();
            connection->BeginTrans();
            Progress progress(total);
            for (from->MoveFirst(); !from->GetadoEOF(); from->MoveNext()) {
                const _variant_t id = FieldValue(in, 0);
                progress.Step(copied, ValueText(FieldValue(in, 1)));
                try {
                    to->AddNew();
                    // Every column as it is, the key too.
                    for (long column = 0; column < 5; ++column) {
                        _variant_t value = FieldValue(in, column);
                        if (value.vt != VT_NULL)
                            out->GetItem(_variant_t(column))->PutValue(value);
                    }
                    to->Update();
                } catch (_com_error& e) {
                    // Nothing of the copy stays: the transaction is rolled
                    // back as the connection closes.
                    return Fail(kFailed, target + ": the row with ID " + ValueText(id) + " could not be copied: " +
                                             Describe(e) + "; nothing was copied");
                }
                ++copied;
            }
            progress.Step(copied, "");
            connection->CommitTrans();
            return kOk;
        });
    });
    if (code != kOk) {
        if (makeTarget)
            ::unlink(target.c_str()); // leave nothing half made behind
        return code;
    }
    std::printf("copied %zu resources from %s to %s\n", copied, source.c_str(), target.c_str());
    return kOk;
}

} // namespace

int RunDb(const std::vector<std::string>& words)
{
    static const std::map<std::string, std::function<int(const Arguments&)>> commands = {
        {"init", Init},     {"add", Add},       {"list", List}, {"export", Export},
        {"remove", Remove}, {"import", Import}, {"copy", Copy}};
    if (words.empty())
        return Fail(kUsage, "usage: kestrum db init|add|list|export|remove|import|copy ...");
    auto it = commands.find(words[0]);
    if (it == commands.end())
        return Fail(kUsage, "unknown db command '" + words[0] + "'");
    std::string error;
    std::optional<Arguments> args = Parse({words.begin() + 1, words.end()}, {"type", "name", "keyword"}, {}, &error);
    if (!args)
        return Fail(kUsage, error);
    return it->second(*args);
}

} // namespace cli
