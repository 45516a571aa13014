#include <algorithm>

#include "afx/ado/ado_objects_p.h"
#include "afx/ado/connection_text_p.h"
#include "afx/win32/codepage.h"

const CLSID CLSID_Connection = {0x0BFF3399, 0x5C98, 0x4DB7, {0xA0, 0xA0, 0x57, 0xD8, 0x4F, 0x27, 0xCA, 0x14}};
const IID IID__Connection = {0x8AE16B3F, 0x7F0E, 0x44F1, {0xB2, 0x97, 0xAB, 0x2B, 0xE5, 0x9A, 0xC7, 0x86}};

namespace afx::internal {

const IID IID_ConnectionImplementation = {0xEC7FD55F, 0x7729, 0x49F3, {0xB7, 0x3F, 0x67, 0xEC, 0x32, 0x9B, 0x04, 0x08}};

namespace {

// The one provider these objects stand in for.
constexpr const char* kProvider = "microsoft.jet.oledb.4.0";

bool SameText(const std::string& a, const char* lowerB)
{
    std::string lower;
    for (char c : a)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == lowerB;
}

[[maybe_unused]] const bool g_registered = [] {
    RegisterComClass(CLSID_Connection, "ADODB.Connection", &CreateComObject<ConnectionObject>);
    return true;
}();

} // namespace

ConnectionObject::~ConnectionObject()
{
    CloseAll();
}

void* ConnectionObject::FindInterface(REFIID riid)
{
    if (riid == IID_ConnectionImplementation)
        return this;
    return AdoObject::FindInterface(riid);
}

ConnectModeEnum ConnectionObject::GetMode()
{
    return m_mode;
}

void ConnectionObject::PutMode(ConnectModeEnum mode)
{
    Call([&] {
        if (m_db)
            AdoFail(adErrObjectOpen);
        m_mode = mode;
    });
}

long ConnectionObject::GetState()
{
    return m_db ? adStateOpen : adStateClosed;
}

HRESULT ConnectionObject::Open(_bstr_t ConnectionString, _bstr_t, _bstr_t, long)
{
    return Call([&] {
        OpenText(ConnectionString.view());
        return S_OK;
    });
}

void ConnectionObject::OpenText(const std::u16string_view text)
{
    if (m_db)
        AdoFail(adErrObjectOpen);
    std::optional<ConnectionText> parsed = ParseConnectionText(AfxWideToMultiByte(text, CP_UTF8));
    if (!parsed)
        AdoFail(adErrInvalidArgument, "The connection text is not understood.");
    std::optional<std::string> provider = parsed->Value("provider");
    if (!provider || !SameText(*provider, kProvider))
        AdoFail(adErrProviderNotFound);
    std::optional<std::string> source = parsed->Value("data source");
    if (!source || source->empty())
        AdoFail(E_FAIL, "The connection text names no Data Source.");
    // The path reaches the file system in the ANSI code page, as the caller
    // wrote it; the texts of errors name it in UTF-8.
    std::u16string wide = AfxMultiByteToWide(*source, CP_UTF8);
    std::string path = AfxWideToMultiByte(wide, CP_ACP);
    bool readOnly = (m_mode & adModeReadWrite) == adModeRead;
    m_db = Database::Open(path, *source, readOnly);
}

HRESULT ConnectionObject::Close()
{
    return Call([&] {
        if (!m_db)
            AdoFail(adErrObjectClosed);
        CloseAll();
        return S_OK;
    });
}

void ConnectionObject::CloseAll() noexcept
{
    // Closing a recordset takes it off the list.
    while (!m_recordsets.empty())
        m_recordsets.back()->CloseQuietly();
    m_db.reset();
}

_RecordsetPtr ConnectionObject::Execute(_bstr_t CommandText, VARIANT* RecordsAffected, long)
{
    return Call([&] {
        std::shared_ptr<Database> db = OpenDatabase();
        long long changes = db->Execute(Utf8FromBstr(CommandText));
        if (RecordsAffected) {
            VariantClear(RecordsAffected);
            RecordsAffected->vt = VT_I4;
            RecordsAffected->lVal = static_cast<LONG>(std::min<long long>(changes, 0x7FFFFFFF));
        }
        return _RecordsetPtr();
    });
}

std::shared_ptr<Database> ConnectionObject::OpenDatabase() const
{
    if (!m_db)
        AdoFail(adErrInvalidConnection);
    return m_db;
}

void ConnectionObject::AddRecordset(RecordsetObject* recordset)
{
    m_recordsets.push_back(recordset);
}

void ConnectionObject::RemoveRecordset(RecordsetObject* recordset) noexcept
{
    m_recordsets.erase(std::remove(m_recordsets.begin(), m_recordsets.end(), recordset), m_recordsets.end());
}

} // namespace afx::internal
