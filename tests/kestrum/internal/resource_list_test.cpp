/*
 * Checks how ResourceIDText turns an ID into list text: a library ID as 0x-prefixed upper-case hex
 * with no padding, a database ID as the same 32 bits read as a signed number.
 */
#include <gtest/gtest.h>

#include "kestrum/lists/resource_list.h"

namespace {

TEST(ResourceIDText, ALibraryIDIsUpperCaseHexAndADatabaseIDASignedNumber)
{
    struct {
        DWORD id;
        ResourceSource source;
        const char* text;
    } cases[] = {
        {0, ResourceSource::Library, "0x0"},
        {0x8000ABCD, ResourceSource::Library, "0x8000ABCD"},
        {0xFFFFFFFF, ResourceSource::Library, "0xFFFFFFFF"},
        {0, ResourceSource::Database, "0"},
        {42, ResourceSource::Database, "42"},
        {0x7FFFFFFF, ResourceSource::Database, "2147483647"},
        {0x80000000, ResourceSource::Database, "-2147483648"},
        {0xFFFFFFFF, ResourceSource::Database, "-1"},
    };
    // For example, 0x80000000 from the database prints as -2147483648, and 0xFFFFFFFF prints as
    // -1.
    for (const auto& c : cases)
        EXPECT_STREQ(ResourceIDText(c.id, c.source).GetString(), c.text) << c.id;
}

} // namespace
