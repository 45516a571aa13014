// Helpers of the ADO tests, over the resource-database fixtures of
// tests/support: the table of engines the shared tests run against, values
// in and out of variants, recordsets opened and walked, and the statements
// the objects run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "afx/ado/ado.h"
#include "afx/ado/ado_trace.h"
#include "tests/support/postgresql_server.h"
#include "tests/support/resource_db.h"

namespace adotest {

// An engine the shared tests run against: a name (test names end in it; the
// ones that need a server say PostgreSQL) and a fresh resource database on
// it, or nothing and why there is none.
struct EngineCase {
    const char* name;
    std::function<std::unique_ptr<ResourceStore>(std::string* whyNot)> make;
};

inline std::vector<EngineCase> Engines()
{
    return {
        {"SQLite", [](std::string*) -> std::unique_ptr<ResourceStore> { return std::make_unique<ResourceDatabase>(); }},
        {"PostgreSQL",
         [](std::string* whyNot) -> std::unique_ptr<ResourceStore> {
             std::optional<testpg::Server> server = testpg::FindServer(whyNot);
             if (!server)
                 return nullptr;
             return std::make_unique<testpg::ServerResourceDatabase>(*server);
         }},
    };
}

inline void PrintTo(const EngineCase& engine, std::ostream* out)
{
    *out << engine.name;
}

inline std::string EngineName(const ::testing::TestParamInfo<EngineCase>& info)
{
    return info.param.name;
}

// A test run once for each engine, on a fresh resource database of it.
class EngineTest : public ::testing::TestWithParam<EngineCase> {
protected:
    void SetUp() override
    {
        std::string whyNot;
        m_store = GetParam().make(&whyNot);
        if (!m_store)
            GTEST_SKIP() << whyNot;
    }

    ResourceStore& db() { return *m_store; }
    // The test's own connection, opened once.
    RawRows& Raw()
    {
        if (!m_raw)
            m_raw = m_store->OpenRaw();
        return *m_raw;
    }
    bool OnServer() const { return std::string(GetParam().name) == "PostgreSQL"; }
    // The connection text, for a recordset that opens a connection of its own.
    _variant_t Own() const { return _variant_t(m_store->ConnectionText().c_str()); }

private:
    std::unique_ptr<ResourceStore> m_store;
    std::unique_ptr<RawRows> m_raw;
};

// Lower case, for names that one engine keeps as written and another folds.
inline std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

using Bytes = std::vector<BYTE>;

// The statements and stream openings the ADO objects run while it lives.
class EngineEvents {
public:
    EngineEvents() : m_previous(AfxAdoSetTrace([this](const char* event) { m_events.emplace_back(event); })) {}
    ~EngineEvents() { AfxAdoSetTrace(std::move(m_previous)); }
    EngineEvents(const EngineEvents&) = delete;
    EngineEvents& operator=(const EngineEvents&) = delete;

    int Count() const { return static_cast<int>(m_events.size()); }
    // The events so far, which are then forgotten.
    std::vector<std::string> Take() { return std::exchange(m_events, {}); }

private:
    std::vector<std::string> m_events;
    AfxAdoTrace m_previous;
};

inline Bytes Pattern(size_t size, unsigned seed)
{
    Bytes bytes(size);
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<BYTE>(x >> 16);
    }
    return bytes;
}

// A byte array variant holding a copy of bytes.
inline _variant_t Chunk(const Bytes& bytes)
{
    return AfxByteArrayVariant(bytes.data(), bytes.size());
}

inline Bytes BytesOf(const VARIANT& v)
{
    if (v.vt != (VT_ARRAY | VT_UI1) || !v.parray)
        return {};
    const BYTE* data = static_cast<const BYTE*>(v.parray->pvData);
    return Bytes(data, data + v.parray->rgsabound[0].cElements);
}

inline std::string Utf8Of(const _variant_t& v)
{
    return v.vt == VT_BSTR ? std::string(static_cast<const char*>(_bstr_t(v))) : std::string("<not text>");
}

inline _RecordsetPtr OpenRecordset(const _variant_t& connection, const char* source = "SELECT * FROM RESTABLE")
{
    _RecordsetPtr rs;
    EXPECT_EQ(rs.CreateInstance(__uuidof(Recordset)), S_OK);
    rs->Open(source, connection, adOpenDynamic, adLockOptimistic, adCmdText);
    return rs;
}

inline _variant_t Value(const _RecordsetPtr& rs, long column)
{
    return rs->GetFields()->GetItem(column)->GetValue();
}

inline bool AtEof(const _RecordsetPtr& rs)
{
    return rs->GetadoEOF() != VARIANT_FALSE;
}

// Moves to the row with that ID as the module does: first row, then Find.
inline bool Seek(const _RecordsetPtr& rs, long id)
{
    rs->MoveFirst();
    rs->Find(_bstr_t(("ID=" + std::to_string(id)).c_str()), 0, adSearchForward);
    return !AtEof(rs);
}

inline std::string DescriptionOf(const _com_error& e)
{
    return static_cast<const char*>(e.Description());
}

// Opens a connection on the text, in that mode, and returns the error it
// raised; fails the test when it opened.
inline _com_error OpenFails(const std::string& text, ConnectModeEnum mode = adModeUnknown)
{
    _ConnectionPtr connection;
    EXPECT_EQ(connection.CreateInstance(__uuidof(Connection)), S_OK);
    connection->PutMode(mode);
    try {
        connection->Open(text.c_str(), "", "", adConnectUnspecified);
    } catch (_com_error& e) {
        EXPECT_EQ(connection->GetState(), adStateClosed);
        return e;
    }
    ADD_FAILURE() << "opened: " << text;
    return _com_error(S_OK);
}

// Opens a recordset on the source and returns the error it raised; fails
// the test when it opened.
inline _com_error OpenRecordsetFails(const std::string& source, const _variant_t& connection)
{
    _RecordsetPtr rs;
    EXPECT_EQ(rs.CreateInstance(__uuidof(Recordset)), S_OK);
    try {
        rs->Open(source.c_str(), connection, adOpenDynamic, adLockOptimistic, adCmdText);
    } catch (_com_error& e) {
        EXPECT_EQ(rs->GetState(), adStateClosed);
        return e;
    }
    ADD_FAILURE() << "opened: " << source;
    return _com_error(S_OK);
}

} // namespace adotest
