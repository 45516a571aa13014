#include "afx/ui/list_view_rows_p.h"

#include <algorithm>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A released block reads as freed memory to the address sanitizer, so that
// a row still using one is caught as it would be with the heap's own blocks.
#define AFX_POOL_POISON(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define AFX_POOL_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define AFX_POOL_POISON(block, bytes) ((void)(block), (void)(bytes))
#define AFX_POOL_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace afx::internal {

namespace {

// A block starts with its header: the number of texts, then the bytes the
// block uses (header included), each 16 bits, low byte first. A block that
// uses 0xFFFF bytes or more records 0xFFFF and is walked to learn how many.
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kUsedUnknown = 0xFFFF;

unsigned ReadU16(const char* at)
{
    return static_cast<unsigned char>(at[0]) | (static_cast<unsigned>(static_cast<unsigned char>(at[1])) << 8);
}

void WriteU16(char* at, std::size_t value)
{
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>((value >> 8) & 0xFF);
}

} // namespace

// TextPool ------------------------------------------------------------------

char* TextPool::Allocate(std::size_t bytes)
{
    bytes = Rounded(bytes);
    if (bytes > kLargestPooled) {
        auto block = std::make_unique_for_overwrite<char[]>(bytes);
        char* const raw = block.get();
        m_large.emplace(raw, std::move(block));
        return raw;
    }
    const std::size_t size = bytes / kGrain;
    if (size < m_free.size() && m_free[size]) {
        char* const block = m_free[size];
        AFX_POOL_UNPOISON(block, bytes);
        std::memcpy(&m_free[size], block, sizeof(char*));
        return block;
    }
    if (bytes > m_unusedBytes) {
        m_pages.reserve(m_pages.size() + 1);
        const std::size_t size = m_nextPageBytes;
        auto page = std::make_unique_for_overwrite<char[]>(size);
        // What the last page has left serves a smaller block later.
        if (m_unusedBytes > 0)
            AddFree(m_unused, m_unusedBytes);
        m_unused = page.get();
        m_unusedBytes = size;
        m_pages.push_back(Page{std::move(page), size});
        m_nextPageBytes = std::min(size * 2, kLargestPageBytes);
    }
    char* const block = m_unused;
    m_unused += bytes;
    m_unusedBytes -= bytes;
    return block;
}

void TextPool::Release(char* block, std::size_t bytes) noexcept
{
    bytes = Rounded(bytes);
    if (bytes > kLargestPooled)
        m_large.erase(block);
    else
        AddFree(block, bytes);
}

// Assumes bytes is a multiple of kGrain, at most kLargestPooled.
void TextPool::AddFree(char* block, std::size_t bytes) noexcept
{
    const std::size_t size = bytes / kGrain;
    if (size >= m_free.size()) {
        try {
            m_free.resize(kLargestPooled / kGrain + 1, nullptr);
        } catch (...) {
            return; // the block stays unused until the pool is cleared
        }
    }
    std::memcpy(block, &m_free[size], sizeof(char*));
    m_free[size] = block;
    AFX_POOL_POISON(block, bytes);
}

void TextPool::Clear() noexcept
{
    for (const Page& page : m_pages)
        AFX_POOL_UNPOISON(page.bytes.get(), page.size);
    m_pages.clear();
    m_nextPageBytes = kFirstPageBytes;
    m_unused = nullptr;
    m_unusedBytes = 0;
    m_free.clear();
    m_large.clear();
}

// PackedTexts ---------------------------------------------------------------

int PackedTexts::Count() const
{
    return m_block ? static_cast<int>(ReadU16(m_block)) : 0;
}

std::string_view PackedTexts::Get(int nSubItem) const
{
    if (nSubItem < 0 || nSubItem >= Count())
        return {};
    const char* text = m_block + kHeaderBytes;
    for (int i = 0; i < nSubItem; ++i)
        text += std::strlen(text) + 1;
    return text;
}

// A block holds as many bytes as Capacity(used) for the bytes it used when
// it was made. Capacity is a step function (kSmallestBlock, then steps of
// kBlockStep), so any size up to that many bytes gives the same capacity
// again: the block's room is known from what it holds, with no field for it,
// and never overstated after a text shrank. The smallest block takes a row's
// ID, name and keyword as a fill sets them one after another, so that a row
// costs one allocation, not one per text.
std::size_t PackedTexts::Capacity(std::size_t used)
{
    if (used <= kSmallestBlock)
        return kSmallestBlock;
    return kSmallestBlock + (used - kSmallestBlock + kBlockStep - 1) / kBlockStep * kBlockStep;
}

// Assumes a block.
std::size_t PackedTexts::UsedBytes() const
{
    const std::size_t recorded = ReadU16(m_block + 2);
    if (recorded != kUsedUnknown)
        return recorded;
    const int count = Count();
    const char* walk = m_block + kHeaderBytes;
    for (int i = 0; i < count; ++i)
        walk += std::strlen(walk) + 1;
    return static_cast<std::size_t>(walk - m_block);
}

void PackedTexts::SetHeader(char* block, int count, std::size_t used)
{
    WriteU16(block, static_cast<std::size_t>(count));
    WriteU16(block + 2, std::min(used, kUsedUnknown));
}

// Assumes nSubItem is at or after the last text and text is not empty. The
// texts in between are empty. False when the block has no room, and nothing
// changes.
bool PackedTexts::Append(int nSubItem, std::string_view text, TextPool& pool)
{
    const int count = Count();
    const std::size_t between = static_cast<std::size_t>(nSubItem - count);
    const std::size_t used = m_block ? UsedBytes() : kHeaderBytes;
    const std::size_t needed = used + between + text.size() + 1;
    if (!m_block)
        m_block = pool.Allocate(Capacity(needed));
    else if (needed > Capacity(used))
        return false;
    char* out = m_block + used;
    std::memset(out, 0, between);
    out += between;
    std::memmove(out, text.data(), text.size()); // the text may be one of this block's
    out[text.size()] = '\0';
    SetHeader(m_block, nSubItem + 1, needed);
    return true;
}

bool PackedTexts::Set(int nSubItem, std::string_view text, TextPool& pool)
{
    if (nSubItem < 0 || nSubItem >= kMaxSubItems)
        return false;
    const int count = Count();
    if (nSubItem >= count) {
        if (text.empty())
            return true; // unset texts are empty already
        // As a fill sets them: in place when the block has room.
        if (Append(nSubItem, text, pool))
            return true;
    }

    // The texts after the change, in order: the old ones, with this one in
    // its place.
    const char* const old = count > 0 ? m_block + kHeaderBytes : nullptr;
    auto nextText = [&](const char*& walk, int i) {
        std::string_view current = i < count ? std::string_view(walk) : std::string_view();
        if (i < count)
            walk += current.size() + 1;
        return i == nSubItem ? text : current;
    };
    const int newCount = std::max(count, nSubItem + 1);

    // Keep as many texts as the last non-empty one needs.
    int kept = 0;
    std::size_t bytes = kHeaderBytes;
    std::size_t keptBytes = kHeaderBytes;
    const char* walk = old;
    for (int i = 0; i < newCount; ++i) {
        std::string_view t = nextText(walk, i);
        bytes += t.size() + 1;
        if (!t.empty()) {
            kept = i + 1;
            keptBytes = bytes;
        }
    }
    if (kept == 0) {
        Release(pool);
        return true;
    }

    // The new block is built before the old one, which the text may point
    // into, goes.
    char* const block = pool.Allocate(Capacity(keptBytes));
    SetHeader(block, kept, keptBytes);
    char* out = block + kHeaderBytes;
    walk = old;
    for (int i = 0; i < kept; ++i) {
        std::string_view t = nextText(walk, i);
        if (!t.empty())
            std::memcpy(out, t.data(), t.size());
        out += t.size();
        *out++ = '\0';
    }
    Release(pool);
    m_block = block;
    return true;
}

void PackedTexts::Release(TextPool& pool) noexcept
{
    if (!m_block)
        return;
    pool.Release(m_block, Capacity(UsedBytes()));
    m_block = nullptr;
}

} // namespace afx::internal
