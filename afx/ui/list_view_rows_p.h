// The rows of a list control as plain data: what each row holds and the
// sequence that keeps them. Framework-internal.
//
// A list may hold a hundred thousand rows, so a row is small (24 bytes and
// one pooled block for all its texts), and the sequence is a gap buffer:
// inserting at the place of the previous insert, or next to it, costs O(1)
// amortised wherever that place is. That is how lists are filled: appended
// to, or filled from the top with a counter while other rows stay below.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "afx/win32/types.h"

namespace afx::internal {

// Where the rows' text blocks live. A list of a hundred thousand rows would
// otherwise make a hundred thousand allocations as it fills and as many
// frees as it empties; the pool carves blocks out of pages, gives a released
// block to the next one of its size, and frees a few pages when the list is
// emptied. Pages start at 1 KiB, for the many short lists, and double up to
// 64 KiB as a list grows.
class TextPool {
public:
    TextPool() = default;
    ~TextPool() { Clear(); } // released blocks are unpoisoned before the pages go
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // A block of at least bytes bytes (bytes > 0), aligned as a pointer.
    char* Allocate(std::size_t bytes);
    // Gives back a block that Allocate made for the same bytes.
    void Release(char* block, std::size_t bytes) noexcept;
    // Every block goes; the blocks handed out must no longer be used.
    void Clear() noexcept;

private:
    static constexpr std::size_t kFirstPageBytes = 1024;
    static constexpr std::size_t kLargestPageBytes = 64 * 1024;
    // Larger blocks are allocated one by one: few rows hold texts that long,
    // and a page would fit few of them.
    static constexpr std::size_t kLargestPooled = 1024;
    // Block sizes are multiples of this, which is enough to hold the link
    // to the next free block of the same size.
    static constexpr std::size_t kGrain = sizeof(char*);
    static_assert(kLargestPooled <= kFirstPageBytes, "a new page must hold any pooled block");

    static std::size_t Rounded(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain * kGrain; }
    void AddFree(char* block, std::size_t bytes) noexcept;

    struct Page {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
    };
    std::vector<Page> m_pages;
    std::size_t m_nextPageBytes = kFirstPageBytes;
    char* m_unused = nullptr; // the part of the last page not yet handed out
    std::size_t m_unusedBytes = 0;
    // The first free block of each size (by size / kGrain); each free block
    // starts with a pointer to the next free block of its size.
    std::vector<char*> m_free;
    std::unordered_map<char*, std::unique_ptr<char[]>> m_large;
};

// The texts of a row's sub-items (0 is the item's label), kept in one block
// of a TextPool: a header (how many texts, how many bytes used), then each
// text followed by a zero byte, then room to add texts in place. A row
// whose texts are all empty holds no block. The block belongs to the pool:
// whoever drops the texts releases it, or clears the pool.
class PackedTexts {
public:
    // Sub-item numbers run from 0 to kMaxSubItems - 1.
    static constexpr int kMaxSubItems = 0xFFFF;

    // The text of a sub-item; empty for one never set.
    std::string_view Get(int nSubItem) const;
    // FALSE (and nothing changes) for a sub-item number out of range.
    // Assumes text holds no zero byte: the list takes its texts as C strings.
    bool Set(int nSubItem, std::string_view text, TextPool& pool);
    // Gives the block back to the pool; every text is empty afterwards.
    void Release(TextPool& pool) noexcept;

private:
    static constexpr std::size_t kSmallestBlock = 40;
    static constexpr std::size_t kBlockStep = 16;

    static std::size_t Capacity(std::size_t used);
    static void SetHeader(char* block, int count, std::size_t used);
    int Count() const;
    std::size_t UsedBytes() const;
    bool Append(int nSubItem, std::string_view text, TextPool& pool);

    char* m_block = nullptr;
};

struct ListRow {
    DWORD_PTR data = 0; // the item data
    UINT state = 0;     // LVIS_ bits; the focus is kept by the list, not here
    int image = 0;      // index in the small image list
    PackedTexts texts;
};

// A sequence with a movable gap: elements before the gap, the gap, elements
// after it. Indexing is O(1); inserting or erasing moves the gap to the
// place first, which costs the distance it moves.
template <typename T>
class GapBuffer {
public:
    std::size_t size() const { return m_slots.size() - GapSize(); }
    bool empty() const { return size() == 0; }

    T& operator[](std::size_t i) { return m_slots[Slot(i)]; }
    const T& operator[](std::size_t i) const { return m_slots[Slot(i)]; }

    // Room for n elements in all, so that filling up to n moves nothing.
    void reserve(std::size_t n)
    {
        if (n > m_slots.size())
            Regrow(n);
    }

    void insert(std::size_t at, T value)
    {
        if (GapSize() == 0)
            Regrow(m_slots.empty() ? kFirstCapacity : m_slots.size() * 2);
        MoveGapTo(at);
        m_slots[m_gapBegin++] = std::move(value);
    }

    void erase(std::size_t at)
    {
        MoveGapTo(at);
        m_slots[m_gapEnd++] = T{};
    }

    // Frees the storage too.
    void clear()
    {
        std::vector<T>().swap(m_slots);
        m_gapBegin = 0;
        m_gapEnd = 0;
    }

    std::size_t capacity() const { return m_slots.size(); }

private:
    static constexpr std::size_t kFirstCapacity = 16;

    std::size_t GapSize() const { return m_gapEnd - m_gapBegin; }
    std::size_t Slot(std::size_t i) const { return i < m_gapBegin ? i : i + GapSize(); }

    void MoveGapTo(std::size_t at)
    {
        if (at < m_gapBegin) {
            std::size_t count = m_gapBegin - at;
            std::move_backward(m_slots.begin() + static_cast<std::ptrdiff_t>(at),
                               m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapBegin),
                               m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapEnd));
            m_gapBegin -= count;
            m_gapEnd -= count;
        } else if (at > m_gapBegin) {
            std::size_t count = at - m_gapBegin;
            std::move(m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapEnd),
                      m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapEnd + count),
                      m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapBegin));
            m_gapBegin += count;
            m_gapEnd += count;
        }
    }

    // New storage of the given capacity, the gap at the end of the elements.
    void Regrow(std::size_t capacity)
    {
        std::vector<T> storage(capacity);
        const std::size_t count = size();
        for (std::size_t i = 0; i < count; ++i)
            storage[i] = std::move((*this)[i]);
        m_slots.swap(storage);
        m_gapBegin = count;
        m_gapEnd = capacity;
    }

    std::vector<T> m_slots;
    std::size_t m_gapBegin = 0;
    std::size_t m_gapEnd = 0;
};

} // namespace afx::internal
