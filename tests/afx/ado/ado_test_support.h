// Helpers of the ADO tests, over the resource-database fixture of
// tests/support: values in and out of variants, recordsets opened and
// walked, and the statements the objects run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "afx/ado/ado.h"
#include "afx/ado/ado_trace.h"
#include "tests/support/resource_db.h"

namespace adotest {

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

} // namespace adotest
