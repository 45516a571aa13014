/*
 * Tests CString's copying, comparison, searching, formatting and editing, loading from registered
 * string resources, and storing in and loading from a CArchive. The printf-style members must
 * accept CString arguments as their characters, and compile-time checks fix which types
 * AfxPrintfArg lets through. The archive tests go through StoreBytes and LoadBytes: they check the
 * exact length prefix in front of the characters, that loading uses up every stored byte, that
 * UTF-16 records load as ANSI text, and that a record cut short fails with endOfFile and leaves
 * the target unchanged.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "afx/afx.h"
#include "tests/support/archive_bytes.h"

namespace {

TEST(CStringTest, ValueSemanticsAndComparisonWithCStrings)
{
    CString a("alpha");
    // b is a copy, so appending to it must leave a unchanged.
    CString b = a;
    b += "bet";
    EXPECT_EQ(a, "alpha");
    EXPECT_EQ(b, "alphabet");
    EXPECT_TRUE("alpha" == a);
    EXPECT_TRUE(a != "Alpha");
    EXPECT_TRUE(a < b);
    EXPECT_EQ(a.CompareNoCase("ALPHA"), 0);
    CString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(static_cast<LPCSTR>(empty), "");
    // A null LPCSTR makes an empty string rather than failing.
    EXPECT_EQ(CString(static_cast<LPCSTR>(nullptr)), "");
    EXPECT_EQ(a + "-" + b, "alpha-alphabet");
}

TEST(CStringTest, FindGivesTheFirstPositionOrMinusOne)
{
    CString s("resource res");
    struct {
        LPCSTR sub;
        int start;
        int expected;
    } cases[] = {{"res", 0, 0}, {"res", 1, 9}, {"our", 0, 3}, {"xyz", 0, -1}, {"", 0, 0}, {"", 4, 4}, {"e", 20, -1}};
    for (auto& c : cases)
        EXPECT_EQ(s.Find(c.sub, c.start), c.expected) << c.sub << " from " << c.start;
    EXPECT_EQ(s.Find('o'), 3);
    EXPECT_EQ(s.Find('z'), -1);
    // The last 'e' in "resource res" is at 10.
    EXPECT_EQ(s.ReverseFind('e'), 10);
    // Even an empty string finds the empty substring at 0.
    EXPECT_EQ(CString().Find(""), 0);
}

TEST(CStringTest, FormatHandlesShortAndLongResults)
{
    CString s;
    s.Format("%stemp%d.txt", "/tmp/x/", 7);
    EXPECT_EQ(s, "/tmp/x/temp7.txt");
    // The value has its top bit set, and %X with an unsigned argument prints it as is.
    s.Format("0x%X", 0x80000001u);
    EXPECT_EQ(s, "0x80000001");
    std::string longText(1000, 'q');
    s.Format("[%s]", longText.c_str());
    // 1000 characters plus the two brackets.
    EXPECT_EQ(s.GetLength(), 1002);
    EXPECT_EQ(s.Left(2), "[q");
    s.AppendFormat("%d", 5);
    // AppendFormat adds to the end instead of replacing the text.
    EXPECT_EQ(s.Right(2), "]5");
}

// MFC code hands CString objects to printf-style functions as they are; they
// go on as their characters.
TEST(CStringFormat, CStringArgumentsGoOnAsTheirCharacters)
{
    const CString name("logo");
    CString kind("icon");
    const CString longName(std::string(300, 'n'));
    char raw[8] = "raw";
    // Each case builds a string and gives the exact text expected. "itself" and "appended to
    // itself" pass the destination as an argument, so that argument must still read as the old
    // text while the result is built: "ab" with itself appended gives "abab".
    struct {
        const char* label;
        std::function<CString()> make;
        std::string expected;
    } cases[] = {
        {"const and not", [&] { CString s; s.Format("%s/%s", name, kind); return s; }, "logo/icon"},
        {"among other arguments",
         [&] { CString s; s.Format("%d %s %.1f %s %c %s", 7, name, 2.5, "lit", 'x', raw); return s; },
         "7 logo 2.5 lit x raw"},
        {"temporary", [&] { CString s; s.Format("[%s]", name + "." + kind); return s; }, "[logo.icon]"},
        {"width and precision", [&] { CString s; s.Format("%-6s|%.2s", name, kind); return s; }, "logo  |ic"},
        {"long result", [&] { CString s; s.Format("%s:%s", longName, name); return s; },
         std::string(300, 'n') + ":logo"},
        {"itself", [&] { CString s(longName); s.Format("%s+%s", s, s); return s; },
         std::string(300, 'n') + "+" + std::string(300, 'n')},
        {"appended", [&] { CString s("x"); s.AppendFormat("=%s", name); s.AppendFormat("%d", 1); return s; },
         "x=logo1"},
        {"appended to itself", [&] { CString s("ab"); s.AppendFormat("%s", s); return s; }, "abab"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.make().str(), c.expected) << c.label;
}

// A variadic wrapper, so that FormatV gets a real va_list as it would from a caller's own
// printf-like function.
void FormatThroughAVaList(CString& out, LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    out.FormatV(pszFormat, args);
    va_end(args);
}

TEST(CStringFormat, FormatVTakesAVaList)
{
    CString s;
    FormatThroughAVaList(s, "%s-%d", "a", 5);
    EXPECT_EQ(s, "a-5");
    FormatThroughAVaList(s, "%s", std::string(1000, 'v').c_str());
    EXPECT_EQ(s.GetLength(), 1000);
}

// What may travel on to printf: a CString as its characters, anything
// trivially copyable as it is, and nothing else (a std::string, say, would
// otherwise compile into C varargs and print garbage).
template <class T>
concept PrintfArgument = requires(const T& value) { AfxPrintfArg(value); };
static_assert(PrintfArgument<CString> && PrintfArgument<int> && PrintfArgument<double> &&
              PrintfArgument<const char*> && PrintfArgument<char[8]> && PrintfArgument<DWORD>);
// std::string and std::vector are rejected at compile time.
static_assert(!PrintfArgument<std::string> && !PrintfArgument<std::vector<int>>);
// A CString passes as LPCSTR, so %s gets a pointer to its characters.
static_assert(std::is_same_v<decltype(AfxPrintfArg(std::declval<const CString&>())), LPCSTR>);
// An array decays to a pointer to its first character.
static_assert(std::is_same_v<decltype(AfxPrintfArg(std::declval<const char (&)[8]>())), const char*>);

TEST(CStringText, TAndTextMacrosAreTheLiteral)
{
    CString s = _T("abc");
    EXPECT_EQ(s, TEXT("abc"));
    EXPECT_STREQ(_T("x"), "x");
    // _T gives the narrow literal itself, so TCHAR is char here.
    static_assert(std::is_same_v<decltype(_T("x")), const TCHAR(&)[2]>);
}

TEST(CStringTest, CaseMidAndEditing)
{
    CString s("MiXeD Case");
    s.MakeLower();
    EXPECT_EQ(s, "mixed case");
    s.MakeUpper();
    EXPECT_EQ(s, "MIXED CASE");
    EXPECT_EQ(s.Mid(6), "CASE");
    EXPECT_EQ(s.Mid(6, 2), "CA");
    // Mid past the end and Left with a negative count give empty strings rather than failing.
    EXPECT_EQ(s.Mid(50), "");
    EXPECT_EQ(s.Left(-3), "");
    // Replace returns how many replacements it made.
    EXPECT_EQ(s.Replace("CASE", "c"), 1);
    EXPECT_EQ(s, "MIXED c");
    CString padded("  x  ");
    EXPECT_EQ(padded.Trim(), "x");
    CString buf;
    // GetBuffer gives room for at least 10 characters; ReleaseBuffer then sets the length from
    // what was written, here 3.
    std::strcpy(buf.GetBuffer(10), "abc");
    buf.ReleaseBuffer();
    EXPECT_EQ(buf, "abc");
    EXPECT_EQ(buf.GetLength(), 3);
}

TEST(CStringTest, LoadStringFindsRegisteredStringsOnly)
{
    static const AFX_RESOURCE table[] = {{RT_STRING, 101, "hundred and one", 16}};
    HINSTANCE exe = AfxGetInstanceHandle();
    // Registered under the executable's instance handle, where LoadString finds it.
    AfxRegisterResources(exe, table, 1);
    CString s("unchanged");
    EXPECT_TRUE(s.LoadString(101));
    EXPECT_EQ(s, "hundred and one");
    CString t("unchanged");
    // An unknown id returns false and leaves the string as it was.
    EXPECT_FALSE(t.LoadString(102));
    EXPECT_EQ(t, "unchanged");
    // Removing the table keeps it from affecting other tests.
    AfxUnregisterResources(exe);
}

// The length of a stored string and the exact bytes expected before its characters.
struct StringCase {
    const char* label;
    size_t length;
    Bytes prefix;
};

class ArchiveStringForms : public ::testing::TestWithParam<StringCase> {};

TEST_P(ArchiveStringForms, PrefixAndRoundTrip)
{
    const StringCase& c = GetParam();
    CString text(std::string(c.length, 'z'));
    Bytes stored = StoreBytes([&](CArchive& ar) { ar << text; });
    // The stored size is the prefix plus one byte per character: 254 'z' take 1 + 254 bytes, 70000
    // take 7 + 70000.
    ASSERT_EQ(stored.size(), c.prefix.size() + c.length);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<long>(c.prefix.size())), c.prefix);
    CString back;
    // LoadBytes returns how many bytes were used, and it must be all of them.
    EXPECT_EQ(LoadBytes(stored, [&](CArchive& ar) { ar >> back; }), stored.size());
    EXPECT_EQ(back, text);
}

// Lengths at which the size of the prefix changes, from 1 to 3 to 7 bytes.
INSTANTIATE_TEST_SUITE_P(Forms, ArchiveStringForms,
                         ::testing::Values(StringCase{"Empty", 0, {0x00}}, StringCase{"L254", 254, {0xFE}},
                                           StringCase{"L255", 255, {0xFF, 0xFF, 0x00}},
                                           StringCase{"LFFFD", 0xFFFD, {0xFF, 0xFD, 0xFF}},
                                           StringCase{"LFFFE", 0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                                           StringCase{"L70000", 70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}),
                         [](const auto& info) { return std::string(info.param.label); });

// Builds a UTF-16 string record: a fixed three-byte lead, the caller's length form, then each code
// unit in 16 bits through Put16.
Bytes Utf16String(const std::u16string& s, const Bytes& lengthForm)
{
    Bytes b = {0xFF, 0xFE, 0xFF};
    b = b + lengthForm;
    for (char16_t c : s)
        Put16(b, c);
    return b;
}

TEST(ArchiveStringUtf16, AllThreeLengthFormsConvertToAnsi)
{
    std::u16string shortText = u"\u4e2d\u6587 ok";
    std::u16string mid(300, u'\u00e9');
    std::string midAnsi;
    for (int i = 0; i < 300; ++i)
        midAnsi += "\xC3\xA9";
    // Both length forms carry the count 300, one in 16 bits and the other in 32 bits, each after
    // its lead.
    Bytes midLen = {0xFF};
    Put16(midLen, 300);
    Bytes bigLen = {0xFF, 0xFF, 0xFF};
    Put32(bigLen, 300);
    struct {
        Bytes bytes;
        std::string expected;
    } cases[] = {
        {Utf16String(shortText, {static_cast<BYTE>(shortText.size())}), "\xE4\xB8\xAD\xE6\x96\x87 ok"},
        {Utf16String(mid, midLen), midAnsi},
        {Utf16String(mid, bigLen), midAnsi},
    };
    // Each length form must use up all its bytes and give the same ANSI text.
    for (auto& c : cases) {
        CString back;
        EXPECT_EQ(LoadBytes(c.bytes, [&](CArchive& ar) { ar >> back; }), c.bytes.size());
        EXPECT_EQ(back.str(), c.expected);
    }
}

TEST(ArchiveStringUtf16, UnpairedSurrogatesBecomeReplacementsNotFailures)
{
    // A count of 3 code units: 'a', a lone high surrogate and 'b'.
    Bytes b = Utf16String(u"a\xD800" u"b", {3});
    CString back;
    LoadBytes(b, [&](CArchive& ar) { ar >> back; });
    // The lone surrogate becomes '?' and the load still succeeds.
    EXPECT_EQ(back, "a?b");
}

TEST(ArchiveStringTruncated, EndsInsideLengthOrText)
{
    // Every record ends too early, inside its length or inside its text.
    Bytes cases[] = {{0xFF}, {0xFF, 0x00}, {0xFF, 0xFF, 0xFF, 0x00}, {0x05, 'a', 'b'}, {0xFF, 0xFE, 0xFF, 0x02, 'a'}};
    for (const Bytes& b : cases) {
        CString s("keep");
        // ArchiveCauseOf gives the cause of the archive exception thrown, and each case must give
        // endOfFile.
        EXPECT_EQ(ArchiveCauseOf([&] { LoadBytes(b, [&](CArchive& ar) { ar >> s; }); }), CArchiveException::endOfFile);
        // A failed load leaves the target string unchanged.
        EXPECT_EQ(s, "keep");
    }
}

} // namespace
