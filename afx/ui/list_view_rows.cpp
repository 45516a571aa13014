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

bool PackedTexts::Set(int nSubItem, std::string_view text)
{
    if (nSubItem < 0 || nSubItem >= kMaxSubItems)
        return false;
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    const int count = Count();
    if (nSubItem >= count && text.empty())
        return true; // unset texts are empty already

    // Keep as many texts as the last non-empty one needs.
    const int newCount = std::max(count, nSubItem + 1);
    std::vector<std::string_view> texts(static_cast<std::size_t>(newCount));
    const char* walk = count > 0 ? m_block.get() + kCountBytes : nullptr;
    for (int i = 0; i < count; ++i) {
        texts[static_cast<std::size_t>(i)] = walk;
        walk += texts[static_cast<std::size_t>(i)].size() + 1;
    }
    texts[static_cast<std::size_t>(nSubItem)] = text;
    int kept = newCount;
    while (kept > 0 && texts[static_cast<std::size_t>(kept) - 1].empty())
        --kept;
    if (kept == 0) {
        m_block.reset();
        return true;
    }

    std::size_t bytes = kCountBytes;
    for (int i = 0; i < kept; ++i)
        bytes += texts[static_cast<std::size_t>(i)].size() + 1;
    // The new block is built before the old one, which the views point into,
    // goes.
    std::unique_ptr<char[]> block(new char[bytes]);
    block[0] = static_cast<char>(kept & 0xFF);
    block[1] = static_cast<char>((kept >> 8) & 0xFF);
    char* out = block.get() + kCountBytes;
    for (int i = 0; i < kept; ++i) {
        std::string_view t = texts[static_cast<std::size_t>(i)];
        std::memcpy(out, t.data(), t.size());
        out += t.size();
        *out++ = '\0';
    }
    m_block = std::move(block);
    return true;
}

} // namespace afx::internal
