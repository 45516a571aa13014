// The rows of a list: the packed texts of a row and the gap buffer that
// keeps the rows.
#include "afx/ui/list_view_rows_p.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using afx::internal::GapBuffer;
using afx::internal::ListRow;
using afx::internal::PackedTexts;
using afx::internal::TextPool;

TEST(PackedTexts, EachSubItemKeepsItsOwnText)
{
    struct Step {
        int subItem;
        const char* text;
        std::vector<std::string> expected; // sub-items 0..3 afterwards
    };
    const Step steps[] = {
        {2, "keyword", {"", "", "keyword", ""}},
        {0, "0x80000000", {"0x80000000", "", "keyword", ""}},
        {1, "Name", {"0x80000000", "Name", "keyword", ""}},
        {1, "A longer name than before", {"0x80000000", "A longer name than before", "keyword", ""}},
        {2, "", {"0x80000000", "A longer name than before", "", ""}},
        {3, "", {"0x80000000", "A longer name than before", "", ""}},
        {0, "", {"", "A longer name than before", "", ""}},
        {1, "", {"", "", "", ""}},
    };
    TextPool pool;
    PackedTexts texts;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "set " << step.subItem << " to \"" << step.text << "\"");
        ASSERT_TRUE(texts.Set(step.subItem, step.text, pool));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(texts.Get(i), step.expected[static_cast<size_t>(i)]) << "sub-item " << i;
    }
}

TEST(PackedTexts, RefusesSubItemsOutOfRange)
{
    TextPool pool;
    PackedTexts texts;
    EXPECT_FALSE(texts.Set(-1, "x", pool));
    EXPECT_FALSE(texts.Set(PackedTexts::kMaxSubItems, "x", pool));
    EXPECT_TRUE(texts.Set(PackedTexts::kMaxSubItems - 1, "last", pool));
    EXPECT_EQ(texts.Get(PackedTexts::kMaxSubItems - 1), "last");
    EXPECT_EQ(texts.Get(-1), "");
    EXPECT_EQ(texts.Get(PackedTexts::kMaxSubItems), "");
    EXPECT_EQ(texts.Get(0), "");
}

TEST(PackedTexts, ATextMaySetFromTheRowsOwnTexts)
{
    TextPool pool;
    PackedTexts texts;
    texts.Set(0, "label", pool);
    texts.Set(1, "name", pool);
    // The source points into the block that the change replaces.
    texts.Set(2, texts.Get(0), pool);
    texts.Set(0, texts.Get(1), pool);
    EXPECT_EQ(texts.Get(0), "name");
    EXPECT_EQ(texts.Get(1), "name");
    EXPECT_EQ(texts.Get(2), "label");
}

TEST(PackedTexts, KeepsEveryTextThroughAnyMixOfAppendsAndChanges)
{
    // Texts added after the last one go into the block's spare room when
    // they fit; others rebuild the block. Either way every text reads back
    // as a plain vector of strings says it should.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        TextPool pool;
    PackedTexts texts;
        std::vector<std::string> expected(8);
        for (int step = 0; step < 40; ++step) {
            const int subItem = static_cast<int>(random() % expected.size());
            const std::string text(random() % 4 == 0 ? 0 : random() % 30, static_cast<char>('a' + step % 26));
            SCOPED_TRACE(testing::Message() << "round " << round << ", step " << step << ": sub-item " << subItem
                                            << " takes " << text.size() << " bytes");
            ASSERT_TRUE(texts.Set(subItem, text, pool));
            expected[static_cast<size_t>(subItem)] = text;
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(texts.Get(static_cast<int>(i)), expected[i]) << "sub-item " << i;
        }
    }
}

TEST(PackedTexts, AddsTextsAfterTheLastInPlaceAndCopiesAnOwnText)
{
    TextPool pool;
    PackedTexts texts;
    texts.Set(0, "12345", pool);
    texts.Set(1, "resource 12345", pool);
    texts.Set(3, texts.Get(1), pool); // past an unset one, from the row's own text
    texts.Set(4, std::string(100, 'x'), pool);
    texts.Set(5, texts.Get(4), pool); // the block has no room: rebuilt first
    EXPECT_EQ(texts.Get(0), "12345");
    EXPECT_EQ(texts.Get(1), "resource 12345");
    EXPECT_EQ(texts.Get(2), "");
    EXPECT_EQ(texts.Get(3), "resource 12345");
    EXPECT_EQ(texts.Get(4), std::string(100, 'x'));
    EXPECT_EQ(texts.Get(5), std::string(100, 'x'));
    EXPECT_EQ(texts.Get(6), "");
}

TEST(PackedTexts, KeepsAddingAfterTextsLongerThanTheHeaderCanCount)
{
    // A block of 64 KiB or more no longer records how much of it is used,
    // and must find out by walking its texts.
    // With "id", the first uses 0xFFFE bytes, the last it can record; the
    // second 0xFFFF, the first it cannot.
    for (const size_t longBytes : {size_t{0xFFF6}, size_t{0xFFF7}, size_t{70000}}) {
        SCOPED_TRACE(testing::Message() << "a text of " << longBytes << " bytes");
        TextPool pool;
    PackedTexts texts;
        texts.Set(0, "id", pool);
        texts.Set(1, std::string(longBytes, 'n'), pool);
        texts.Set(2, "keyword", pool);
        texts.Set(4, "after one unset", pool);
        EXPECT_EQ(texts.Get(0), "id");
        EXPECT_EQ(texts.Get(1).size(), longBytes);
        EXPECT_EQ(texts.Get(2), "keyword");
        EXPECT_EQ(texts.Get(3), "");
        EXPECT_EQ(texts.Get(4), "after one unset");
    }
}

TEST(TextPool, GivesAReleasedBlockToTheNextOfItsSizeAndKeepsBlocksApart)
{
    TextPool pool;
    // Blocks of pooled sizes and one larger than a pool serves, each filled
    // with its own byte: no block may overlap another.
    const std::vector<size_t> sizes = {40, 56, 40, 4000, 72, 40};
    std::vector<char*> blocks;
    for (size_t i = 0; i < sizes.size(); ++i) {
        blocks.push_back(pool.Allocate(sizes[i]));
        std::memset(blocks.back(), 'a' + static_cast<int>(i), sizes[i]);
    }
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(std::string(blocks[i], sizes[i]), std::string(sizes[i], static_cast<char>('a' + i))) << "block " << i;

    pool.Release(blocks[2], 40);
    pool.Release(blocks[3], 4000);
    EXPECT_EQ(pool.Allocate(40), blocks[2]);
    EXPECT_NE(pool.Allocate(56), blocks[1]); // still in use: never handed out twice
    char* large = pool.Allocate(4000);
    std::memset(large, 'z', 4000);
    EXPECT_EQ(std::string(blocks[5], 40), std::string(40, 'f'));
}

TEST(TextPool, FillsPageAfterPageAndStartsAfreshWhenCleared)
{
    TextPool pool;
    // More blocks than a page holds, of sizes that do not divide it: the
    // rest of a page serves a smaller block later.
    std::vector<std::pair<char*, size_t>> blocks;
    for (int i = 0; i < 5000; ++i) {
        const size_t size = i % 3 == 0 ? 40 : 1000;
        char* block = pool.Allocate(size);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(char*), 0u);
        std::memset(block, static_cast<char>(i), size);
        blocks.emplace_back(block, size);
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(blocks[i].first[blocks[i].second - 1], static_cast<char>(i)) << "block " << i;
    // Cleared, the pool serves blocks again from a page of its own.
    pool.Clear();
    char* first = pool.Allocate(40);
    char* second = pool.Allocate(40);
    std::memset(first, 'x', 40);
    std::memset(second, 'y', 40);
    EXPECT_EQ(std::string(first, 40), std::string(40, 'x'));
    EXPECT_EQ(std::string(second, 40), std::string(40, 'y'));
}

TEST(ListRow, StaysSmall)
{
    // A hundred thousand rows must fit in a few megabytes: a row is its
    // item data, state, image and one pointer to its texts.
    EXPECT_LE(sizeof(ListRow), 24u);
}

TEST(GapBuffer, InsertsAndErasesAnywhereAsAVectorWould)
{
    enum Where { Front, Back, Counter, Random };
    for (Where where : {Front, Back, Counter, Random}) {
        SCOPED_TRACE(testing::Message() << "inserting at " << where);
        GapBuffer<int> buffer;
        std::vector<int> expected;
        std::mt19937 random(7);
        int counter = 0;
        for (int i = 0; i < 2000; ++i) {
            const size_t size = expected.size();
            if (i % 5 == 4 && size > 0) {
                // Erase somewhere, alternating near and far from the last insert.
                size_t at = random() % size;
                buffer.erase(at);
                expected.erase(expected.begin() + static_cast<long>(at));
                counter = std::min<int>(counter, static_cast<int>(expected.size()));
                continue;
            }
            size_t at = 0;
            switch (where) {
            case Front:
                at = 0;
                break;
            case Back:
                at = size;
                break;
            case Counter:
                at = static_cast<size_t>(counter++);
                break;
            case Random:
                at = random() % (size + 1);
                break;
            }
            buffer.insert(at, i);
            expected.insert(expected.begin() + static_cast<long>(at), i);
        }
        ASSERT_EQ(buffer.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(buffer[i], expected[i]) << "at " << i;
    }
}

TEST(GapBuffer, AReservedFillMovesNothingAndClearFreesTheStorage)
{
    TextPool pool;
    GapBuffer<ListRow> rows;
    rows.reserve(1000);
    const size_t capacity = rows.capacity();
    EXPECT_GE(capacity, 1000u);
    // Filled from the top while other rows stay below, as a list fill does.
    for (int i = 0; i < 10; ++i) {
        ListRow row;
        row.data = 0x80000000u + static_cast<DWORD>(i);
        rows.insert(rows.size(), std::move(row));
    }
    for (int i = 0; i < 990; ++i) {
        ListRow row;
        row.data = static_cast<DWORD_PTR>(i);
        row.texts.Set(1, "row " + std::to_string(i), pool);
        rows.insert(static_cast<size_t>(i), std::move(row));
    }
    EXPECT_EQ(rows.capacity(), capacity);
    ASSERT_EQ(rows.size(), 1000u);
    EXPECT_EQ(rows[0].data, 0u);
    EXPECT_EQ(rows[989].texts.Get(1), "row 989");
    EXPECT_EQ(rows[990].data, 0x80000000u);
    EXPECT_EQ(rows[999].data, 0x80000009u);

    rows.clear();
    EXPECT_EQ(rows.size(), 0u);
    EXPECT_EQ(rows.capacity(), 0u);
    rows.insert(0, ListRow{});
    EXPECT_EQ(rows.size(), 1u);
}
