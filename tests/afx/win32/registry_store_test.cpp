/*
 * Checks the REGEDIT4 text reader on its own, without files. ReadRegistryKey takes the whole text,
 * the root it reads for and a key path below that root, and answers with the key's state (present,
 * absent or removed) and its values, mapped from the lowered name RegistryNameKey gives. One table
 * of cases pins what each line form means and how sections, removals and repeated names combine;
 * another test feeds malformed and very large texts; a last one checks the path and name helpers
 * directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "afx/win32/registry.h"
#include "afx/win32/registry_p.h"

namespace {

using afx::internal::ReadRegistryKey;
using afx::internal::RegistryKeyContent;
using Bytes = std::vector<BYTE>;
// Values by name as given (compared without regard to case): type and data.
using Values = std::map<std::string, std::pair<DWORD, Bytes>>;

// REG_SZ data as stored: the text and its terminating zero, so Sz("1") is {'1', 0} and Sz("") is
// the single zero.
Bytes Sz(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Checks that every entry sits under RegistryNameKey of its value's name, and rebuilds the map
// keyed by the name as last written, so a case can tell "A" from "a".
Values ValuesOf(const RegistryKeyContent& key)
{
    Values values;
    for (const auto& [lowered, value] : key.values) {
        EXPECT_EQ(lowered, afx::internal::RegistryNameKey(value.name));
        values[value.name] = {value.type, value.data};
    }
    return values;
}

// The root every read in this file asks for; sections under other roots must not count.
constexpr const char* kRoot = "HKEY_LOCAL_MACHINE";

// One text, the key path asked for below kRoot, and the state and values expected from it.
struct Case {
    const char* what;
    std::string text;
    std::string path;
    RegistryKeyContent::State state;
    Values values;
};

// The header, a blank line and the section of SOFTWARE\Vendor; cases append their value lines to
// it.
const std::string kVendor = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n";

TEST(RegistryStore, ReadsTheKeyAskedFor)
{
    // Only a text that starts with REGEDIT4 counts, values outside a section are dropped, and
    // [-...] takes a key and everything below it until a later section makes it again;
    // kVendor.substr(9) drops the 9 characters of "REGEDIT4\n" so the root section can follow the
    // header.
    const std::vector<Case> cases = {
        {"default and named values, with their escapes",
         kVendor + "@=\"C:\\\\Program Files\\\\Browser\\\\browser.exe\"\n"
                   "\"Quoted\"=\"say \\\"hi\\\"\"\n"
                   "\"Lone\"=\"a\\b\"\n",
         "SOFTWARE\\Vendor",
         RegistryKeyContent::Present,
         {{"", {REG_SZ, Sz("C:\\Program Files\\Browser\\browser.exe")}},
          {"Quoted", {REG_SZ, Sz("say \"hi\"")}},
          {"Lone", {REG_SZ, Sz("a\\b")}}}},
        {"an empty string keeps its zero", kVendor + "@=\"\"\n", "SOFTWARE\\Vendor", RegistryKeyContent::Present,
         {{"", {REG_SZ, Sz("")}}}},
        {"names of keys without regard to case", kVendor + "\"a\"=\"1\"\n", "software\\VENDOR",
         RegistryKeyContent::Present, {{"a", {REG_SZ, Sz("1")}}}},
        {"numbers and bytes",
         kVendor + "\"n\"=dword:0000001f\n"
                   "\"short\"=dword:7\n"
                   "\"b\"=hex:01,02,ff\n"
                   "\"none\"=hex:\n"
                   "\"x\"=hex(2):41, 00\n"
                   "\"long\"=hex:01,02,\\\n"
                   "  03,04,\\\n"
                   "  05\n",
         "SOFTWARE\\Vendor",
         RegistryKeyContent::Present,
         {{"n", {REG_DWORD, {0x1f, 0, 0, 0}}},
          {"short", {REG_DWORD, {7, 0, 0, 0}}},
          {"b", {REG_BINARY, {1, 2, 0xff}}},
          {"none", {REG_BINARY, {}}},
          {"x", {REG_EXPAND_SZ, {0x41, 0}}},
          {"long", {REG_BINARY, {1, 2, 3, 4, 5}}}}},
        {"Windows line ends, a byte order mark, blanks and comments",
         "\xEF\xBB\xBFREGEDIT4\r\n\r\n; a comment\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]  \r\n"
         "  \"a\" = \"1\"  \r\n;\"b\"=\"2\"\r\n",
         "SOFTWARE\\Vendor",
         RegistryKeyContent::Present,
         {{"a", {REG_SZ, Sz("1")}}}},
        {"the last word on a value counts, and sections of one key add up",
         kVendor + "\"a\"=\"1\"\n\"A\"=\"2\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"a\"=\"other\"\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"b\"=\"3\"\n",
         "SOFTWARE\\Vendor",
         RegistryKeyContent::Present,
         {{"A", {REG_SZ, Sz("2")}}, {"b", {REG_SZ, Sz("3")}}}},
        {"a value removed", kVendor + "\"a\"=\"1\"\n\"b\"=\"2\"\n\"A\"=-\n", "SOFTWARE\\Vendor",
         RegistryKeyContent::Present, {{"b", {REG_SZ, Sz("2")}}}},
        {"a key that a key below it makes", kVendor + "\"a\"=\"1\"\n", "SOFTWARE", RegistryKeyContent::Present, {}},
        {"the root's own values", "REGEDIT4\n[HKEY_LOCAL_MACHINE]\n@=\"root\"\n" + kVendor.substr(9), "",
         RegistryKeyContent::Present, {{"", {REG_SZ, Sz("root")}}}},
        {"a key below the one asked for is not it", kVendor + "\"a\"=\"1\"\n", "SOFTWARE\\Vendor\\Sub",
         RegistryKeyContent::Absent, {}},
        {"a key whose name only starts the same", kVendor, "SOFTWARE\\Vend", RegistryKeyContent::Absent, {}},
        {"a missing key", kVendor, "SOFTWARE\\Elsewhere", RegistryKeyContent::Absent, {}},
        {"another root's keys",
         "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Vendor]\n\"a\"=\"1\"\n[HKEY_LOCAL_MACHINEX\\SOFTWARE\\Vendor]\n",
         "SOFTWARE\\Vendor", RegistryKeyContent::Absent, {}},
        {"values before any section", "REGEDIT4\n\"a\"=\"1\"\n", "", RegistryKeyContent::Absent, {}},
        {"no header", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"a\"=\"1\"\n", "SOFTWARE\\Vendor",
         RegistryKeyContent::Absent, {}},
        {"another format's header",
         "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"a\"=\"1\"\n",
         "SOFTWARE\\Vendor", RegistryKeyContent::Absent, {}},
        {"sections with an empty part",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\\\Vendor]\n\"a\"=\"1\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\]\n"
         "\"b\"=\"2\"\n[HKEY_LOCAL_MACHINE\\]\n\"c\"=\"3\"\n",
         "SOFTWARE", RegistryKeyContent::Absent, {}},
        {"the key removed", kVendor + "\"a\"=\"1\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n", "SOFTWARE\\Vendor",
         RegistryKeyContent::Removed, {}},
        {"a key above it removed", kVendor + "\"a\"=\"1\"\n[-HKEY_LOCAL_MACHINE\\software]\n", "SOFTWARE\\Vendor",
         RegistryKeyContent::Removed, {}},
        {"a key below it removed leaves it", kVendor + "\"a\"=\"1\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Sub]\n",
         "SOFTWARE\\Vendor", RegistryKeyContent::Present, {{"a", {REG_SZ, Sz("1")}}}},
        {"removed, then made again with new values",
         kVendor + "\"a\"=\"1\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE]\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"b\"=\"2\"\n",
         "SOFTWARE\\Vendor", RegistryKeyContent::Present, {{"b", {REG_SZ, Sz("2")}}}},
        {"the root is never removed", "REGEDIT4\n[HKEY_LOCAL_MACHINE]\n\"a\"=\"1\"\n[-HKEY_LOCAL_MACHINE]\n", "",
         RegistryKeyContent::Present, {{"a", {REG_SZ, Sz("1")}}}},
        {"lines that do not parse are passed over",
         kVendor + "\"open\"=\"no end\n"
                   "\"badhex\"=hex:zz\n"
                   "\"wide\"=hex:123\n"
                   "\"hole\"=hex:01,,02\n"
                   "\"big\"=dword:123456789\n"
                   "\"word\"=dword:xyz\n"
                   "\"type\"=hex(zz):01\n"
                   "\"trail\"=\"x\" junk\n"
                   "\"noequals\" \"x\"\n"
                   "@\n"
                   "\"\n"
                   "garbage line\n"
                   "[unclosed section\n"
                   "\"after\"=\"ignored, no section is open\"\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n"
                   "\"good\"=\"kept\"\n",
         "SOFTWARE\\Vendor",
         RegistryKeyContent::Present,
         {{"good", {REG_SZ, Sz("kept")}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The root is matched as a whole name: a section under HKEY_LOCAL_MACHINEX belongs to
        // another root.
        RegistryKeyContent key = ReadRegistryKey(c.text, kRoot, c.path);
        EXPECT_EQ(key.state, c.state);
        // Comparing the rebuilt maps checks names, types and data bytes at once: dword values as 4
        // little-endian bytes, hex(2) as REG_EXPAND_SZ, and which spelling of a repeated name was
        // kept.
        EXPECT_EQ(ValuesOf(key), c.values);
    }
}

// Whatever the bytes, the reader returns, in time linear in their size.
TEST(RegistryStore, HostileTextsAreReadWithoutHarm)
{
    // Cut-off headers and sections, bare brackets and equal signs, zero bytes in names and data
    // (the string is given its length so they stay), a hex list ending on a continuation, and type
    // numbers at and beyond the 32-bit range.
    std::vector<std::string> texts = {
        "",
        "REGEDIT4",
        "REGEDIT4\n[",
        "REGEDIT4\n]\n[]\n[-]\n[-\n@\n@=\n\"=\n\"\"=\"\n=\n\\\n",
        std::string("REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\0B]\n\"a\0b\"=\"c\0d\"\n", 44),
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:01,\\",
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex(ffffffff):01\n\"y\"=hex(100000000):01\n",
    };
    // A line of a megabyte, a hex list continued over many lines, many
    // sections and many values of the key asked for.
    texts.push_back("REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"" + std::string(1 << 20, 'a') + "\"=\"x\"\n");
    // 100,000 lines of "01," each joined to the next by its trailing backslash, then 02: one value
    // of 100,001 bytes.
    std::string continued = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:";
    for (int i = 0; i < 100000; ++i)
        continued += "01,\\\n";
    texts.push_back(continued + "02\n");
    std::string sections = "REGEDIT4\n";
    // Each pair makes A\i and then removes A with everything below it, 100,000 times over, so a
    // removal must not cost more as sections pile up.
    for (int i = 0; i < 100000; ++i)
        sections += "[HKEY_LOCAL_MACHINE\\A\\" + std::to_string(i) + "]\n[-HKEY_LOCAL_MACHINE\\A]\n";
    texts.push_back(sections);
    std::string values = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n";
    for (int i = 0; i < 100000; ++i)
        values += "\"v" + std::to_string(i) + "\"=\"x\"\n";
    texts.push_back(values);
    // Every byte value in turn, after a header.
    std::string all = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"";
    // Every byte from 0 to 255, quote and backslash among them, goes into the value's name; the
    // same 256 bytes then form its data.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    texts.push_back(all + "\"=\"" + all.substr(all.size() - 256) + "\"\n");

    // Sums the values found so every read's result is used; these texts only need to come back.
    std::size_t seen = 0;
    for (const std::string& text : texts) {
        RegistryKeyContent key = ReadRegistryKey(text, kRoot, "A");
        seen += key.values.size();
    }
    // The many values were all read; the hex list of 100,001 bytes too.
    RegistryKeyContent many = ReadRegistryKey(values, kRoot, "A");
    EXPECT_EQ(many.values.size(), 100000u);
    RegistryKeyContent list = ReadRegistryKey(continued + "02\n", kRoot, "A");
    ASSERT_EQ(list.values.count("x"), 1u);
    EXPECT_EQ(list.values.at("x").data.size(), 100001u);
    // The values text gives 100,000 and the continued list one more, so the sum is at least
    // 100,001.
    EXPECT_GE(seen, 100001u);
}

TEST(RegistryStore, PathsAndNames)
{
    using afx::internal::RegistryKeyIsBelow;
    using afx::internal::RegistryPathIsWellFormed;
    // An empty path names the root itself; parts may hold spaces but none may be empty, so
    // leading, trailing and doubled backslashes fail.
    EXPECT_TRUE(RegistryPathIsWellFormed(""));
    EXPECT_TRUE(RegistryPathIsWellFormed("A\\B c\\D"));
    for (const char* bad : {"\\", "\\A", "A\\", "A\\\\B", "A\\B\\\\"})
        EXPECT_FALSE(RegistryPathIsWellFormed(bad)) << bad;
    // RegistryKeyIsBelow(key, above) holds only strictly below, part by part and without regard to
    // case: "AB\C" is not below "A", a key is not below itself, and the empty path is above "A"
    // but not above itself.
    EXPECT_TRUE(RegistryKeyIsBelow("A\\B", "a"));
    EXPECT_TRUE(RegistryKeyIsBelow("A", ""));
    EXPECT_FALSE(RegistryKeyIsBelow("", ""));
    EXPECT_FALSE(RegistryKeyIsBelow("AB\\C", "A"));
    EXPECT_FALSE(RegistryKeyIsBelow("A", "A"));
    EXPECT_TRUE(afx::internal::RegistryNamesEqual("Software", "SOFTWARE"));
    // Only ASCII letters fold: other bytes compare as they are.
    EXPECT_FALSE(afx::internal::RegistryNamesEqual("\xC3\x84", "\xC3\xA4"));
}

} // namespace
