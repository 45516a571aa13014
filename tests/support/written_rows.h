// Rows that writers in several processes add and report by their IDs, and
// the check that every row a writer was told was stored is there as
// written, under an ID no other row has.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "afx/win32/types.h"
#include "tests/support/resource_store.h"

namespace writtenrows {

inline std::string Name(int writer, int index)
{
    return "w" + std::to_string(writer) + "-" + std::to_string(index);
}

// Bytes that differ from row to row.
inline std::vector<unsigned char> Content(int writer, int index, size_t size)
{
    std::vector<unsigned char> bytes(size);
    unsigned x = static_cast<unsigned>(writer * 100000 + index) * 2654435761u + 1;
    for (unsigned char& byte : bytes) {
        x = x * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(x >> 16);
    }
    return bytes;
}

// reported holds each writer's IDs in the order of its rows.
inline void ExpectAllThere(RawRows& raw, const std::vector<std::vector<LONG>>& reported, int rowsPerWriter,
                           size_t contentBytes)
{
    std::set<LONG> unique;
    for (size_t w = 0; w < reported.size(); ++w) {
        const std::vector<LONG>& ids = reported[w];
        ASSERT_EQ(ids.size(), static_cast<size_t>(rowsPerWriter)) << "writer " << w;
        for (int i = 0; i < rowsPerWriter; ++i) {
            LONG id = ids[static_cast<size_t>(i)];
            EXPECT_TRUE(unique.insert(id).second) << "ID " << id << " given twice";
            std::optional<RawRow> row = raw.Read(id);
            ASSERT_TRUE(row.has_value()) << "ID " << id << " was lost";
            EXPECT_EQ(row->name, Name(static_cast<int>(w), i));
            EXPECT_EQ(row->content, Content(static_cast<int>(w), i, contentBytes));
        }
    }
}

} // namespace writtenrows
