#include "afx/ui/list_view_rows_p.h"

#include <cstring>

namespace afx::internal {

namespace {

constexpr std::size_t kCountBytes = 2;

} // namespace

int PackedTexts::Count() const
{
    if (!m_block)
        return 0;
    unsigned char low = static_cast<unsigned char>(m_block[0]);
    unsigned char high = static_cast<unsigned char>(m_block[1]);
    return low | (high << 8);
}

std::string_view PackedTexts::Get(int nSubItem) const
{
    if (nSubItem < 0 || nSubItem >= Count())
        return {};
    const char* text = m_block.get() + kCountBytes;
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

std::size_t PackedTexts::UsedBytes() const
{
    const int count = Count();
    if (count == 0)
        return 0;
    const char* walk = m_block.get() + kCountBytes;
    for (int i = 0; i < count; ++i)
        walk += std::strlen(walk) + 1;
    return static_cast<std::size_t>(walk - m_block.get());
}

void PackedTexts::SetCount(char* block, int count)
{
    block[0] = static_cast<char>(count & 0xFF);
    block[1] = static_cast<char>((count >> 8) & 0xFF);
}

bool PackedTexts::Set(int nSubItem, std::string_view text)
{
    if (nSubItem < 0 || nSubItem >= kMaxSubItems)
        return false;
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    const int count = Count();
    if (nSubItem >= count && text.empty())
        return true; // unset texts are empty already

    // A text after the last one (as a fill sets them) goes in place when
    // the block has room: empty texts up to it, then the text.
    if (nSubItem >= count && m_block) {
        const std::size_t used = UsedBytes();
        const std::size_t needed = used + static_cast<std::size_t>(nSubItem - count) + text.size() + 1;
        if (needed <= Capacity(used)) {
            char* out = m_block.get() + used;
            std::memset(out, 0, static_cast<std::size_t>(nSubItem - count));
            out += nSubItem - count;
            std::memmove(out, text.data(), text.size()); // the text may be one of this block's
            out[text.size()] = '\0';
            SetCount(m_block.get(), nSubItem + 1);
            return true;
        }
    }

    // The texts after the change, in order: the old ones, with this one in
    // its place.
    const char* const old = count > 0 ? m_block.get() + kCountBytes : nullptr;
    auto nextText = [&](const char*& walk, int i) {
        std::string_view current = i < count ? std::string_view(walk) : std::string_view();
        if (i < count)
            walk += current.size() + 1;
        return i == nSubItem ? text : current;
    };
    const int newCount = std::max(count, nSubItem + 1);

    // Keep as many texts as the last non-empty one needs.
    int kept = 0;
    std::size_t bytes = kCountBytes;
    std::size_t keptBytes = kCountBytes;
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
        m_block.reset();
        return true;
    }

    // The new block is built before the old one, which the text may point
    // into, goes.
    std::unique_ptr<char[]> block(new char[Capacity(keptBytes)]);
    SetCount(block.get(), kept);
    char* out = block.get() + kCountBytes;
    walk = old;
    for (int i = 0; i < kept; ++i) {
        std::string_view t = nextText(walk, i);
        if (!t.empty())
            std::memcpy(out, t.data(), t.size());
        out += t.size();
        *out++ = '\0';
    }
    m_block = std::move(block);
    return true;
}

} // namespace afx::internal
