/*
 * Serves GetChunk's successive reads of one column's value, either from a stored value through a
 * ValueReader or from bytes a pending edit holds, keeping the column, the row key and the offset
 * of the next byte between calls.
 */
#include "afx/ado/chunk_stream_p.h"

#include <algorithm>

namespace afx::internal {

void ChunkStream::BeginStored(std::unique_ptr<ValueReader> reader, int column, long long key)
{
    Reset();
    m_reader = std::move(reader);
    m_column = column;
    m_key = key;
}

void ChunkStream::BeginPending(SqlBlob bytes, int column, long long key)
{
    Reset();
    m_pending = std::move(bytes);
    m_column = column;
    m_key = key;
}

// Returns false with out empty when nothing was begun, length is not positive, or the value is
// used up; a 100-byte pending value read with length 64 gives 64 bytes, then 36, then false.
bool ChunkStream::Read(long long length, SqlBlob& out)
{
    out.clear();
    if (m_column < 0 || length <= 0)
        return false;
    if (!m_reader) {
        const long long size = static_cast<long long>(m_pending.size());
        if (m_offset >= size)
            return false;
        long long count = std::min(length, size - m_offset);
        out.assign(m_pending.begin() + m_offset, m_pending.begin() + m_offset + count);
        m_offset += count;
        return true;
    }
    // Never more than the value still holds, whatever the caller asks for.
    long long count = std::min(length, m_reader->Size() - m_offset);
    if (count <= 0)
        return false;
    out.resize(static_cast<size_t>(count));
    long long got = 0;
    try {
        got = m_reader->Read(out.data(), count, m_offset);
    } catch (...) {
        out.clear();
        Reset();
        throw;
    }
    out.resize(static_cast<size_t>(got));
    m_offset += got;
    return got > 0;
}

void ChunkStream::Forget() noexcept
{
    m_reader.reset();
    m_column = -1;
    m_key = 0;
    m_offset = 0;
    m_pending.clear();
}

} // namespace afx::internal
