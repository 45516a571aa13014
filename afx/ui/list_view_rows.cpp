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
    std::unique_ptr<char[]> block(new char[keptBytes]);
    block[0] = static_cast<char>(kept & 0xFF);
    block[1] = static_cast<char>((kept >> 8) & 0xFF);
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
