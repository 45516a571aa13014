#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/ado/engine_p.h"

namespace {

using afx::internal::RowBatch;
using afx::internal::RowQuery;
using afx::internal::RowValues;
using afx::internal::SqlBlob;
using afx::internal::SqlType;
using afx::internal::SqlValue;
using afx::internal::SqlValueView;
using afx::internal::ValueOf;
using afx::internal::ViewOf;

// Texts whose sizes fall on either side of where the batch's byte pieces
// fill up and grow (1 KiB doubling to 64 KiB), a value larger than any
// piece between small ones, and empty ones.
std::vector<std::string> TextsAcrossPieces()
{
    std::vector<std::string> texts;
    const size_t sizes[] = {0, 1, 1000, 23, 1024, 2047, 1, 70000, 5, 0, 4096, 65536, 65535, 200000, 3};
    char fill = 'a';
    for (size_t size : sizes) {
        texts.emplace_back(size, fill);
        fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
    }
    // Enough small ones to roll over several pieces.
    for (int i = 0; i < 5000; ++i)
        texts.push_back("row " + std::to_string(i));
    return texts;
}

// Every value kept in a batch reads back as it went in once the batch is
// done, whichever piece it landed in, and after the batch itself is gone.
TEST(RowBatch, KeptValuesReadBackWhateverTheirSizeAndPlace)
{
    const std::vector<std::string> texts = TextsAcrossPieces();
    RowQuery query;
    query.columns = {false, true, false, true}; // the key column and another left unread
    std::vector<RowValues> rows;
    {
        RowBatch batch(query, 4, 16);
        for (size_t i = 0; i < texts.size(); ++i) {
            auto room = batch.AddRow(static_cast<long long>(i));
            room[1].type = SqlType::Text;
            room[1].value = batch.Keep(std::string_view(texts[i]));
            const SqlBlob bytes(texts[i].begin(), texts[i].end());
            room[3].type = SqlType::Blob;
            room[3].value = batch.Keep(std::span<const BYTE>(bytes));
        }
        rows = std::move(batch).Finish();
    }
    ASSERT_EQ(rows.size(), texts.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + " of a text of " + std::to_string(texts[i].size()) + " bytes");
        EXPECT_EQ(rows[i].key, static_cast<long long>(i));
        EXPECT_EQ(ValueOf(*rows[i].Column(1).value), SqlValue(texts[i]));
        EXPECT_EQ(ValueOf(*rows[i].Column(3).value), SqlValue(SqlBlob(texts[i].begin(), texts[i].end())));
        EXPECT_FALSE(rows[i].Column(0).value.has_value());
        EXPECT_FALSE(rows[i].Column(2).value.has_value());
    }
    // A row kept alone keeps the block its values are in.
    RowValues last = rows.back();
    rows.clear();
    EXPECT_EQ(ValueOf(*last.Column(1).value), SqlValue(texts.back()));
}

// Values other than text and binary data stay as they are, and a view and
// a value of its own convert both ways.
TEST(RowBatch, OtherValuesAndConversionsKeepTheirContents)
{
    const SqlValue values[] = {SqlValue(afx::internal::SqlNull{}), SqlValue(-7LL), SqlValue(2.5),
                               SqlValue(std::string("text")), SqlValue(SqlBlob{0, 1, 255})};
    RowBatch batch(RowQuery{}, 1, 1);
    for (const SqlValue& value : values) {
        EXPECT_EQ(ValueOf(ViewOf(value)), value);
        EXPECT_EQ(ValueOf(batch.Keep(ViewOf(value))), value);
    }
}

} // namespace
