/*
 * Implements the shared parts of the engine seam: a case-blind column lookup, conversion between
 * owning SqlValues and borrowed views, and RowBatch, which packs one query's rows into a single
 * RowBlock. AddRow adds rows, and Keep copies their text and binary bytes into growing pieces.
 * Finish moves the block into a shared RowBlockRef and only then points each row at its slots.
 * Table::Row reads one row as a query on its key.
 */
#include "afx/ado/engine_p.h"

#include <algorithm>
#include <cstring>

#include "afx/win32/text_p.h"

namespace afx::internal {

std::optional<int> TableShape::FindColumn(const std::string& name) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string& candidate = columns[i].name;
        // Length is compared first, then each byte after ASCII lowering; the first matching column
        // wins.
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin(),
                       [](char a, char b) { return LowerAscii(a) == LowerAscii(b); }))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

SqlValueView ViewOf(const SqlValue& value)
{
    if (const long long* i = std::get_if<long long>(&value))
        return *i;
    if (const double* d = std::get_if<double>(&value))
        return *d;
    if (const std::string* text = std::get_if<std::string>(&value))
        return std::string_view(*text);
    if (const SqlBlob* blob = std::get_if<SqlBlob>(&value))
        return std::span<const BYTE>(*blob);
    return SqlNull{};
}

SqlValue ValueOf(const SqlValueView& value)
{
    if (const long long* i = std::get_if<long long>(&value))
        return *i;
    if (const double* d = std::get_if<double>(&value))
        return *d;
    if (const std::string_view* text = std::get_if<std::string_view>(&value))
        return std::string(*text);
    // Copies the bytes, so the result outlives whatever the view borrowed from.
    if (const std::span<const BYTE>* bytes = std::get_if<std::span<const BYTE>>(&value))
        return SqlBlob(bytes->begin(), bytes->end());
    return SqlNull{};
}

RowBlockRef::RowBlockRef(RowBlock block) : m_shared(new Shared{std::move(block)}) {}

namespace {

// The bytes of a query's texts and binary data are kept in pieces that
// start small (a lookup reads one row) and grow as a walk reads more.
constexpr size_t kFirstPiece = 1024;
constexpr size_t kLargestPiece = 64 * 1024;

} // namespace

RowBatch::RowBatch(const RowQuery& query, size_t shapeColumns, size_t expectedRows)
    : m_values(query.values), m_nextPiece(kFirstPiece)
{
    m_rows.reserve(expectedRows);
    if (!m_values)
        return;
    m_block.slotOf.assign(shapeColumns, -1);
    // Slots are numbered in shape order among the read columns, so reading columns 1 and 3 of five
    // gives slotOf {-1,0,-1,1,-1} and a width of 2.
    for (size_t i = 0; i < shapeColumns; ++i) {
        if (query.Reads(i))
            m_block.slotOf[i] = static_cast<int>(m_width++);
    }
    m_block.values.reserve(expectedRows * m_width);
}

RowRoom RowBatch::AddRow(long long key)
{
    m_rows.emplace_back().key = key;
    // Growing the vector may move earlier rows' slots, so rows get their slot pointers only in
    // Finish.
    m_block.values.resize(m_block.values.size() + m_width);
    return RowRoom(m_block.values.data() + m_block.values.size() - m_width, m_block.slotOf.data());
}

const BYTE* RowBatch::KeepBytes(const void* data, size_t size)
{
    // An empty value keeps no bytes and is seen as a null pointer with length 0.
    if (size == 0)
        return nullptr;
    if (size > m_left) {
        // A value larger than a piece gets a piece of its own, and the
        // room left in the current one stays for the values after it.
        const bool own = size > m_nextPiece;
        const size_t pieceSize = own ? size : m_nextPiece;
        m_block.bytes.push_back(std::make_unique_for_overwrite<BYTE[]>(pieceSize));
        BYTE* piece = m_block.bytes.back().get();
        std::memcpy(piece, data, size);
        // Example: with 100 bytes left and a next piece of 1024, a 300-byte value opens a new
        // 1024-byte piece and leaves 724 bytes in it. The old 100 bytes are abandoned, and the
        // next piece will be 2048 bytes, doubling up to the 64 KiB cap.
        if (!own) {
            m_free = piece + size;
            m_left = pieceSize - size;
            m_nextPiece = std::min(m_nextPiece * 2, kLargestPiece);
        }
        return piece;
    }
    BYTE* kept = m_free;
    std::memcpy(kept, data, size);
    m_free += size;
    m_left -= size;
    return kept;
}

SqlValueView RowBatch::Keep(const SqlValueView& value)
{
    if (const std::string_view* text = std::get_if<std::string_view>(&value))
        return std::string_view(reinterpret_cast<const char*>(KeepBytes(text->data(), text->size())), text->size());
    if (const std::span<const BYTE>* bytes = std::get_if<std::span<const BYTE>>(&value))
        return std::span<const BYTE>(KeepBytes(bytes->data(), bytes->size()), bytes->size());
    return value;
}

std::vector<RowValues> RowBatch::Finish() &&
{
    if (!m_values)
        return std::move(m_rows);
    // Moving the block keeps the values buffer and the byte pieces in place, so the views kept
    // during AddRow stay valid.
    RowBlockRef block(std::move(m_block));
    const StoredColumn* values = block.get()->values.data();
    for (RowValues& row : m_rows) {
        row.values = values;
        row.block = block;
        values += m_width;
    }
    return std::move(m_rows);
}

std::optional<RowValues> Table::Row(long long key)
{
    // A default query reads one row with every column's value, and reads binary data by kind and
    // size only.
    RowQuery query;
    query.conditions.push_back(Condition{Condition::kKey, "=", key});
    std::vector<RowValues> rows = Rows(query);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

} // namespace afx::internal
