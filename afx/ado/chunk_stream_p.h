// Framework-internal: reading a stored value piece by piece (GetChunk).
//
// A stream reads one column of one row, from the database through the
// engine's reader of stored values, or from the bytes of a pending edit. It
// goes on where the last read stopped until the value is used up.
#pragma once

#include <memory>

#include "afx/ado/engine_p.h"

namespace afx::internal {

class ChunkStream {
public:
    // True when the stream is on this column of this row (even used up).
    bool IsOn(int column, long long key) const noexcept { return m_column == column && m_key == key; }

    // Starts on a stored value through the engine's reader.
    void BeginStored(std::unique_ptr<ValueReader> reader, int column, long long key);
    // Starts on bytes held in memory.
    void BeginPending(SqlBlob bytes, int column, long long key);

    // Up to length bytes from where the last read stopped; false when the
    // value is used up.
    bool Read(long long length, SqlBlob& out);

    // Forgets the stream. Every read of a field does, so a stream that is
    // on nothing costs a test.
    void Reset() noexcept
    {
        if (m_column >= 0 || m_reader || !m_pending.empty())
            Forget();
    }

private:
    void Forget() noexcept;

    std::unique_ptr<ValueReader> m_reader;
    int m_column = -1;
    long long m_key = 0;
    long long m_offset = 0;
    SqlBlob m_pending;
};

} // namespace afx::internal
