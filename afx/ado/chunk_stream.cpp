#include "afx/ado/chunk_stream_p.h"

#include <algorithm>
#include <cstring>

#include "afx/ado/ado_failure_p.h"

namespace afx::internal {

ChunkStream::~ChunkStream()
{
    CloseReader();
}

bool ChunkStream::BeginStored(const std::string& table, const std::string& columnName, int column, long long rowid)
{
    Reset();
    m_stored = true;
    m_table = table;
    m_columnName = columnName;
    m_column = column;
    m_rowid = rowid;
    if (!TryOpenReader()) {
        Reset();
        return false;
    }
    m_size = m_reader.Size();
    return true;
}

void ChunkStream::BeginPending(SqlBlob bytes, int column, long long rowid)
{
    Reset();
    m_pending = std::move(bytes);
    m_column = column;
    m_rowid = rowid;
    m_size = static_cast<long long>(m_pending.size());
}

bool ChunkStream::Read(long long length, SqlBlob& out)
{
    out.clear();
    if (m_column < 0 || m_offset >= m_size || length <= 0)
        return false;
    // Never more than the value still holds, whatever the caller asks for.
    long long count = std::min(length, m_size - m_offset);
    if (m_stored) {
        if (!m_reader.IsOpen()) {
            OpenReader();
            // The value may have changed while the stream was suspended.
            m_size = m_reader.Size();
            if (m_offset >= m_size) {
                CloseReader();
                return false;
            }
            count = std::min(length, m_size - m_offset);
        }
        out.resize(static_cast<size_t>(count));
        try {
            m_reader.Read(out.data(), count, m_offset);
        } catch (...) {
            out.clear();
            Reset();
            throw;
        }
    } else {
        out.assign(m_pending.begin() + m_offset, m_pending.begin() + m_offset + count);
    }
    m_offset += count;
    if (m_offset >= m_size)
        CloseReader();
    return true;
}

void ChunkStream::Reset() noexcept
{
    CloseReader();
    m_stored = false;
    m_table.clear();
    m_columnName.clear();
    m_column = -1;
    m_rowid = 0;
    m_offset = 0;
    m_size = 0;
    m_pending.clear();
}

void ChunkStream::Suspend() noexcept
{
    CloseReader();
}

bool ChunkStream::TryOpenReader()
{
    try {
        if (!m_reader.Open(m_db, m_table, m_columnName, m_rowid))
            return false;
    } catch (...) {
        Reset();
        throw;
    }
    m_db.AddStream(this);
    return true;
}

void ChunkStream::OpenReader()
{
    if (!TryOpenReader()) {
        Reset();
        AdoFail(E_FAIL, "The record changed while its data was being read.");
    }
}

void ChunkStream::CloseReader() noexcept
{
    if (m_reader.IsOpen()) {
        m_reader.Close();
        m_db.RemoveStream(this);
    }
}

} // namespace afx::internal
