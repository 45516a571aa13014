/*
 * Implements the COM connection object registered as ADODB.Connection. It holds an access mode, a
 * shared engine opened from a connection text, and the recordsets opened on it. Open converts the
 * UTF-16 text to UTF-8 for OpenDataSource, and the mode cannot change while an engine is held.
 * Execute and the transaction calls reach the engine through OpenEngine, which fails with
 * adErrInvalidConnection when the connection is closed. Close and the destructor close every
 * recordset before dropping the engine.
 */
#include <algorithm>

#include "afx/ado/ado_objects_p.h"
#include "afx/ado/data_source_p.h"
#include "afx/win32/codepage.h"

const CLSID CLSID_Connection = {0x0BFF3399, 0x5C98, 0x4DB7, {0xA0, 0xA0, 0x57, 0xD8, 0x4F, 0x27, 0xCA, 0x14}};
const IID IID__Connection = {0x8AE16B3F, 0x7F0E, 0x44F1, {0xB2, 0x97, 0xAB, 0x2B, 0xE5, 0x9A, 0xC7, 0x86}};

namespace afx::internal {

const IID IID_ConnectionImplementation = {0xEC7FD55F, 0x7729, 0x49F3, {0xB7, 0x3F, 0x67, 0xEC, 0x32, 0x9B, 0x04, 0x08}};

namespace {

// Runs once during static initialization and registers the factory under the class id and the
// ADODB.Connection name.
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
    // The internal IID returns the object itself, so framework code that holds only an interface
    // pointer can reach the implementation.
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
        if (m_engine)
            AdoFail(adErrObjectOpen);
        m_mode = mode;
    });
}

long ConnectionObject::GetState()
{
    return m_engine ? adStateOpen : adStateClosed;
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
    if (m_engine)
        AdoFail(adErrObjectOpen);
    // The connection is read-only only when the read/write bits are exactly adModeRead;
    // adModeUnknown (0), adModeWrite and adModeReadWrite all open it for writing.
    bool readOnly = (m_mode & adModeReadWrite) == adModeRead;
    m_engine = OpenDataSource(AfxWideToMultiByte(text, CP_UTF8), readOnly);
}

HRESULT ConnectionObject::Close()
{
    return Call([&] {
        if (!m_engine)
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
    m_engine.reset();
}

_bstr_t ConnectionObject::GetProvider()
{
    return _bstr_t(m_engine ? m_engine->Provider() : "");
}

_RecordsetPtr ConnectionObject::Execute(_bstr_t CommandText, VARIANT* RecordsAffected, long)
{
    return Call([&] {
        std::shared_ptr<Engine> engine = OpenEngine();
        long long changes = engine->Execute(Utf8FromBstr(CommandText));
        if (RecordsAffected) {
            VariantClear(RecordsAffected);
            RecordsAffected->vt = VT_I4;
            // Counts above the LONG range are clamped, so 3000000000 changes report 2147483647.
            RecordsAffected->lVal = static_cast<LONG>(std::min<long long>(changes, 0x7FFFFFFF));
        }
        // Statements here return no rows, so the result is always an empty recordset pointer.
        return _RecordsetPtr();
    });
}

long ConnectionObject::BeginTrans()
{
    return Call([&] {
        OpenEngine()->BeginTransaction();
        // The reported nesting level is always 1, because the engine allows one transaction at a
        // time.
        return 1L;
    });
}

HRESULT ConnectionObject::CommitTrans()
{
    return Call([&] {
        OpenEngine()->CommitTransaction();
        return S_OK;
    });
}

HRESULT ConnectionObject::RollbackTrans()
{
    return Call([&] {
        OpenEngine()->RollbackTransaction();
        return S_OK;
    });
}

std::shared_ptr<Engine> ConnectionObject::OpenEngine() const
{
    if (!m_engine)
        AdoFail(adErrInvalidConnection);
    return m_engine;
}

void ConnectionObject::AddRecordset(RecordsetObject* recordset)
{
    m_recordsets.push_back(recordset);
}

void ConnectionObject::RemoveRecordset(RecordsetObject* recordset) noexcept
{
    // Removes every occurrence of the recordset; one not on the list leaves the list unchanged.
    m_recordsets.erase(std::remove(m_recordsets.begin(), m_recordsets.end(), recordset), m_recordsets.end());
}

} // namespace afx::internal
