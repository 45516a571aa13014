/*
 * Exercises CZELResItem: its archive record byte for byte, loading of malformed or truncated
 * records, copying, runtime-class registration, its accessors, the 2 GiB data limit and loading
 * from files of many kinds. ItemRecord and ArchiveString build the expected record by hand, so the
 * bytes are checked apart from the code under test. StoreBytes and LoadBytes drive the item's
 * Serialize through a CArchive over memory. LoadBytes also reports how many bytes a load consumed.
 * ArchiveCauseOf turns an archive exception into its cause code so that failures can be compared.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "kestrum/kestrum.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/memory_limit.h"
#include "tests/support/scratch_folder.h"

namespace {

// Layout: a leading 32-bit word that must be zero, the ID, the encoded name, the type, the encoded
// keyword, the 32-bit data length, then the data. Name and keyword are passed already encoded, so
// tests can feed UTF-16 or broken forms. Multi-byte fields are little-endian: an ID of 0x01020304
// is written 04 03 02 01.
Bytes ItemRecord(DWORD id, const Bytes& name, DWORD type, const Bytes& keyword, const Bytes& data)
{
    Bytes b;
    Put32(b, 0);
    Put32(b, id);
    b = b + name;
    Put32(b, type);
    b = b + keyword;
    Put32(b, static_cast<DWORD>(data.size()));
    return b + data;
}

// Length prefix in the archive string form. Under 255 it is one byte. Under 0xFFFE it is 0xFF
// followed by a 16-bit length, so 300 gives FF 2C 01. Anything longer is 0xFF, then 0xFFFF, then a
// 32-bit length.
Bytes ArchiveString(size_t length, char fill)
{
    Bytes b;
    if (length < 255) {
        b.push_back(static_cast<BYTE>(length));
    } else if (length < 0xFFFE) {
        b.push_back(0xFF);
        Put16(b, static_cast<unsigned>(length));
    } else {
        b.push_back(0xFF);
        Put16(b, 0xFFFF);
        Put32(b, static_cast<DWORD>(length));
    }
    // The fill only reserves room: callers overwrite it with the real text.
    b.insert(b.end(), length, static_cast<BYTE>(fill));
    return b;
}

struct ItemVector {
    const char* label;
    DWORD id;
    std::string name;
    DWORD type;
    std::string keyword;
    Bytes data;
    // Written out by hand rather than taken from ArchiveString, so each length form's boundary is
    // checked independently.
    Bytes prefixOfName; // the bytes expected before the name's text
};

class ItemVectors : public ::testing::TestWithParam<ItemVector> {};

// The stored bytes must equal the hand-built record exactly. Loading that record into a fresh item
// must consume all of it and restore every field.
TEST_P(ItemVectors, StoresExactBytesAndLoadsThemBack)
{
    const ItemVector& v = GetParam();
    CZELResItem item;
    item.SetID(v.id);
    item.SetName(CString(v.name));
    item.SetType(v.type);
    item.SetKeyword(CString(v.keyword));
    item.SetData(v.data.data(), static_cast<DWORD>(v.data.size()));

    // The name uses the hand-written prefix. The keyword takes its prefix from ArchiveString, and
    // its text is copied over the zero fill.
    Bytes name = v.prefixOfName;
    PutText(name, v.name);
    Bytes keyword = ArchiveString(v.keyword.size(), 0);
    // Copies the keyword into the last size() bytes, i.e. just after the prefix.
    std::copy(v.keyword.begin(), v.keyword.end(), keyword.end() - static_cast<long>(v.keyword.size()));
    Bytes expected = ItemRecord(v.id, name, v.type, keyword, v.data);

    Bytes stored = StoreBytes([&](CArchive& ar) { item.Serialize(ar); });
    EXPECT_EQ(stored, expected);

    CZELResItem loaded;
    ULONGLONG consumed = LoadBytes(expected, [&](CArchive& ar) { loaded.Serialize(ar); });
    // Consuming exactly the record's length shows the load neither stops early nor reads into a
    // following record.
    EXPECT_EQ(consumed, expected.size());
    EXPECT_EQ(loaded.GetID(), v.id);
    EXPECT_EQ(loaded.GetName().str(), v.name);
    EXPECT_EQ(loaded.GetType(), v.type);
    EXPECT_EQ(loaded.GetKeyword().str(), v.keyword);
    ASSERT_EQ(loaded.GetDataSize(), v.data.size());
    EXPECT_TRUE(std::equal(v.data.begin(), v.data.end(), loaded.GetData()->GetData()));
}

// The name lengths sit on the prefix boundaries. 254 is the last one-byte form and 255 the first
// 0xFF form. 0xFFFD is the last 16-bit form, and 0xFFFE the first 32-bit form with its 0xFFFF
// marker. Each label becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    ArchiveRecord, ItemVectors,
    ::testing::Values(ItemVector{"NewItem", 0x80000000, "", 0, "", {}, {0x00}},
                      ItemVector{"Fields", 0x12345678, "abc", 2, "kw", {1, 2, 3}, {0x03}},
                      ItemVector{"Name254", 7, std::string(254, 'n'), 1, "", {9}, {0xFE}},
                      ItemVector{"Name255", 7, std::string(255, 'n'), 1, "", {}, {0xFF, 0xFF, 0x00}},
                      ItemVector{"NameFFFD", 7, std::string(0xFFFD, 'n'), 1, "", {}, {0xFF, 0xFD, 0xFF}},
                      ItemVector{"NameFFFE", 7, std::string(0xFFFE, 'n'), 3, "k", {},
                                 {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                      ItemVector{"BigData", 1, "big", 4, "", Bytes(100000, 0xAB), {0x03}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ResItemArchive, NewItemIsTheDocumentedBytes)
{
    CZELResItem item;
    item.SetID(0x01020304);
    // 18 bytes in all: zero word 4, ID 4, empty name 1, type 4, empty keyword 1, data length 4.
    Bytes expected = {0, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { item.Serialize(ar); }), expected);
}

TEST(ResItemArchive, ReadsUtf16StringsAsAnsiText)
{
    // "Héllo €" in UTF-16LE, in the short and the 16-bit length forms.
    const std::u16string text = u"H\u00e9llo \u20ac";
    // Builds the UTF-16 string form: an FF FE FF marker, then the length in code units (one byte,
    // or 0xFF plus 16 bits), then each code unit little-endian.
    auto utf16 = [&](const std::u16string& s, bool longForm) {
        Bytes b = {0xFF, 0xFE, 0xFF};
        if (longForm) {
            b.push_back(0xFF);
            Put16(b, static_cast<unsigned>(s.size()));
        } else {
            b.push_back(static_cast<BYTE>(s.size()));
        }
        for (char16_t c : s)
            Put16(b, c);
        return b;
    };
    for (bool longForm : {false, true}) {
        // Prefixing 300 characters makes the length 307, which no longer fits one byte and so
        // needs the long form.
        std::u16string s = longForm ? std::u16string(300, u'x') + text : text;
        Bytes record = ItemRecord(5, utf16(s, longForm), 1, utf16(text, false), {});
        CZELResItem item;
        LoadBytes(record, [&](CArchive& ar) { item.Serialize(ar); });
        // The item's text comes back as the UTF-8 encoding of the UTF-16 input.
        std::string expectedName = (longForm ? std::string(300, 'x') : std::string()) + "H\xC3\xA9llo \xE2\x82\xAC";
        EXPECT_EQ(item.GetName().str(), expectedName);
        EXPECT_EQ(item.GetKeyword().str(), "H\xC3\xA9llo \xE2\x82\xAC");
    }
}

// A nonzero leading word ends the load after those 4 bytes. ID, name, type and keyword keep their
// earlier values, but the data is emptied.
TEST(ResItemArchive, LeadingWordOtherThanZeroKeepsFieldsAndStopsReading)
{
    CZELResItem item;
    item.SetID(42);
    item.SetName("name");
    item.SetType(RESTYPE_GIF);
    item.SetKeyword("key");
    BYTE old[] = {1, 2};
    item.SetData(old, 2);

    Bytes record = ItemRecord(99, {0x01, 'x'}, 1, {0x00}, {7, 7});
    // Changes the low byte of the little-endian leading word, so it reads as 1.
    record[0] = 1;
    ULONGLONG consumed = LoadBytes(record, [&](CArchive& ar) { item.Serialize(ar); });
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(item.GetID(), 42u);
    EXPECT_EQ(item.GetName(), "name");
    EXPECT_EQ(item.GetType(), static_cast<DWORD>(RESTYPE_GIF));
    EXPECT_EQ(item.GetKeyword(), "key");
    EXPECT_EQ(item.GetDataSize(), 0u);
}

TEST(ResItemArchive, DataLengthZeroReadsNoDataBytes)
{
    Bytes record = ItemRecord(3, {0x00}, 2, {0x00}, {});
    // The extra byte must stay unread, so consumed is one less than the buffer size.
    record.push_back(0xEE); // whatever follows belongs to the next record
    CZELResItem item;
    ULONGLONG consumed = LoadBytes(record, [&](CArchive& ar) { item.Serialize(ar); });
    EXPECT_EQ(consumed, record.size() - 1);
    EXPECT_EQ(item.GetDataSize(), 0u);
    EXPECT_EQ(item.GetData()->GetSize(), 0);
}

// Every cut from 1 byte up to one short of the full record must fail with endOfFile. After each
// failure, the data array's size and GetDataSize must still agree.
TEST(ResItemArchive, TruncatedRecordFailsWithEndOfFileAtEveryCut)
{
    Bytes full = ItemRecord(0x80000001, {0x03, 'a', 'b', 'c'}, 1, {0x02, 'k', 'w'}, {1, 2, 3, 4, 5});
    for (size_t cut = 1; cut < full.size(); ++cut) {
        Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
        CZELResItem item;
        int cause = ArchiveCauseOf([&] { LoadBytes(part, [&](CArchive& ar) { item.Serialize(ar); }); });
        EXPECT_EQ(cause, CArchiveException::endOfFile) << "cut at " << cut;
        // Whatever was read, the item stays whole: its array and size agree.
        EXPECT_EQ(item.GetData()->GetSize(), static_cast<INT_PTR>(item.GetDataSize()));
        EXPECT_LE(item.GetDataSize(), 5u);
    }
}

TEST(ResItemArchive, DataLengthWithTopBitSetFailsCleanly)
{
    // The record has no data, so its last 4 bytes are the length field. They are replaced by
    // 0x80000010, which is negative when read as signed 32 bits. 16 bytes of padding follow.
    Bytes record = ItemRecord(1, {0x00}, 1, {0x00}, {});
    record.resize(record.size() - 4);
    Put32(record, 0x80000010);
    record.insert(record.end(), 16, 0x55);
    CZELResItem item;
    // A negative length is refused as badIndex and leaves no data behind.
    EXPECT_EQ(ArchiveCauseOf([&] { LoadBytes(record, [&](CArchive& ar) { item.Serialize(ar); }); }),
              CArchiveException::badIndex);
    EXPECT_EQ(item.GetDataSize(), 0u);
}

// A length field far beyond the archive must fail at the end of the bytes,
// not by asking for the claimed size first. Run where memory is limited, so
// that an up-front allocation would show as a memory failure instead.
TEST(ResItemArchive, HugeDataLengthFailsWithoutAllocatingIt)
{
    // Without a way to cap the address space, an up-front allocation could not be told apart, so
    // the test is skipped.
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    Bytes record = ItemRecord(1, {0x00}, 1, {0x00}, {});
    record.resize(record.size() - 4);
    // A claimed length of 0x7FFFFFF0, just under 2 GiB, while only 4096 bytes follow.
    Put32(record, 0x7FFFFFF0);
    record.insert(record.end(), 4096, 0x55);
    // The headroom is 512 MiB (512 << 20 bytes), far below the claimed length. Only the expected
    // failure with empty data yields 0; any other outcome yields a nonzero result.
    int result = RunWithAddressSpaceHeadroom(512u << 20, [&] {
        CZELResItem item;
        int cause = ArchiveCauseOf([&] { LoadBytes(record, [&](CArchive& ar) { item.Serialize(ar); }); });
        return cause == CArchiveException::endOfFile && item.GetDataSize() == 0 ? 0 : 11;
    });
    EXPECT_EQ(result, 0);
}

TEST(ResItemCopy, CopiesEveryFieldAndDropsNothingFromTheSource)
{
    CZELResItem source;
    source.SetID(0x80000007);
    source.SetName("flower");
    source.SetType(RESTYPE_IMAGE);
    source.SetKeyword("spring");
    // 5000 bytes of i * 7 truncated to a byte, so a shifted or dropped byte changes the
    // comparison.
    Bytes data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 7);
    source.SetData(data.data(), static_cast<DWORD>(data.size()));

    CZELResItem target;
    target.SetID(1);
    target.SetName("old");
    target = source;
    EXPECT_EQ(target.GetID(), 0x80000007u);
    EXPECT_EQ(target.GetName(), "flower");
    EXPECT_EQ(target.GetType(), static_cast<DWORD>(RESTYPE_IMAGE));
    EXPECT_EQ(target.GetKeyword(), "spring");
    ASSERT_EQ(target.GetDataSize(), data.size());
    // Different buffer addresses show that the data array is copied rather than shared.
    EXPECT_NE(target.GetData()->GetData(), source.GetData()->GetData());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), target.GetData()->GetData()));
    EXPECT_EQ(source.GetDataSize(), data.size());

    // Changing the copy leaves the source alone.
    target.GetData()->SetAt(0, 0xFF);
    EXPECT_EQ(source.GetData()->GetAt(0), data[0]);
}

// Assigning through a reference to itself must leave ID, name and data intact.
TEST(ResItemCopy, SelfAssignmentKeepsTheItem)
{
    CZELResItem item;
    item.SetID(9);
    item.SetName("same");
    BYTE bytes[] = {4, 5, 6};
    item.SetData(bytes, 3);
    CZELResItem& alias = item;
    item = alias;
    EXPECT_EQ(item.GetID(), 9u);
    EXPECT_EQ(item.GetName(), "same");
    ASSERT_EQ(item.GetDataSize(), 3u);
    EXPECT_EQ(item.GetData()->GetAt(2), 6);
}

// CRuntimeClass::FromName must find the class by name, with schema 0. CreateObject must give a
// default item with no data and type 0. The caller deletes it.
TEST(ResItemRuntimeClass, IsRegisteredUnderItsNameWithSchemaZero)
{
    CRuntimeClass* cls = CRuntimeClass::FromName("CZELResItem");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls, RUNTIME_CLASS(CZELResItem));
    EXPECT_EQ(cls->m_wSchema, 0u);
    CObject* made = cls->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CZELResItem)));
    EXPECT_EQ(static_cast<CZELResItem*>(made)->GetDataSize(), 0u);
    EXPECT_EQ(static_cast<CZELResItem*>(made)->GetType(), 0u);
    delete made;
}

// SetData copies the caller's bytes. GetData returns the item's live array, and GetDataSize
// follows that array's size. SetData(nullptr, 0) empties the data.
TEST(ResItemAccessors, SetDataCopiesAndGetDataIsTheItemsOwnArray)
{
    CZELResItem item;
    BYTE bytes[] = {1, 2, 3, 4};
    item.SetData(bytes, 4);
    bytes[0] = 9;
    EXPECT_EQ(item.GetData()->GetAt(0), 1);
    item.GetData()->SetSize(2);
    EXPECT_EQ(item.GetDataSize(), 2u);
    item.SetData(nullptr, 0);
    EXPECT_EQ(item.GetDataSize(), 0u);
    item.SetType(99); // codes are not checked
    EXPECT_EQ(item.GetType(), 99u);
}

// The record carries the data length as a signed 32-bit value: data of 2 GiB
// or more could be written but never read back, so it is refused where it
// would enter and never stored.
TEST(ResItemLimits, SetDataOfTwoGibibytesOrMoreRaisesTheMemoryExceptionAndKeepsTheData)
{
    // Both the smallest refused length, 0x80000000, and the largest DWORD are tried.
    for (DWORD length : {0x80000000u, 0xFFFFFFFFu}) {
        CZELResItem item;
        BYTE bytes[] = {1, 2, 3};
        item.SetData(bytes, 3);
        bool raised = false;
        try {
            // Refused before the source is read, so the null pointer is never dereferenced.
            item.SetData(nullptr, length); // refused before a byte is read
        } catch (CMemoryException* e) {
            // The exception is caught by pointer and released with Delete().
            e->Delete();
            raised = true;
        }
        EXPECT_TRUE(raised) << length;
        ASSERT_EQ(item.GetDataSize(), 3u) << length;
        EXPECT_EQ(item.GetData()->GetAt(2), 3);
    }
}

// The library holds a 3-byte item and a 2 GiB item. Storing the big item alone, or the whole
// library, must raise genericException before anything reaches the file.
TEST(ResItemLimits, RecordsThatCouldNotBeReadBackAreNeverStored)
{
    auto* big = new CZELResItem;
    big->SetName("big");
    // Grown in place through the item's own array, as a caller may; left
    // uninitialised, so that no page of it is touched.
    big->GetData()->GrowUninitialized(0x80000000);
    CZELKestrum lib;
    auto* small = new CZELResItem;
    BYTE bytes[] = {1, 2, 3};
    small->SetData(bytes, 3);
    lib.AddResource(small);
    lib.AddResource(big);

    struct {
        const char* label;
        std::function<void(CArchive&)> store;
    } cases[] = {
        {"item", [&](CArchive& ar) { big->Serialize(ar); }},
        {"library", [&](CArchive& ar) { lib.Serialize(ar); }},
    };
    for (auto& c : cases) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        // The Flush inside the lambda pushes any buffered bytes to the file while the exception
        // can still be caught.
        EXPECT_EQ(ArchiveCauseOf([&] {
                      c.store(ar);
                      ar.Flush();
                  }),
                  CArchiveException::genericException)
            << c.label;
        // Flushing again makes sure any bytes still buffered are counted in the length check.
        ar.Flush();
        EXPECT_EQ(file.GetLength(), 0u) << c.label << ": nothing of the record was written";
    }

    // Back under the limit, both store and load again.
    big->GetData()->SetSize(5);
    CZELKestrum loaded;
    LoadBytes(StoreBytes([&](CArchive& ar) { lib.Serialize(ar); }), [&](CArchive& ar) { loaded.Serialize(ar); });
    ASSERT_NE(loaded.GetResItem(0x80000001), nullptr);
    EXPECT_EQ(loaded.GetResItem(0x80000001)->GetDataSize(), 5u);
}

// The item starts with known fields and 3 data bytes, so each test can see what LoadResFile
// changes and what it keeps. ExpectFieldsKept checks the ID, name and keyword.
class LoadResFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        item.SetID(5);
        item.SetName("n");
        item.SetKeyword("k");
        item.SetType(RESTYPE_VIDEO);
        BYTE old[] = {1, 2, 3};
        item.SetData(old, 3);
    }

    std::string Write(const std::string& name, const std::string& content) { return scratch.Write(name, content); }
    void ExpectFieldsKept()
    {
        EXPECT_EQ(item.GetID(), 5u);
        EXPECT_EQ(item.GetName(), "n");
        EXPECT_EQ(item.GetKeyword(), "k");
    }

    ScratchFolder scratch;
    // Declared after scratch: members are initialised in declaration order, and dir reads from
    // scratch.
    const std::filesystem::path dir = scratch.Dir();
    CZELResItem item;
};

TEST_F(LoadResFileTest, ReadsTheWholeFileAndSetsTheType)
{
    // 70000 bytes of i % 251. Since 251 is odd, the pattern never repeats at a power-of-two
    // stride.
    std::string content(70000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 251);
    EXPECT_TRUE(item.LoadResFile(CString(Write("a.bin", content)), RESTYPE_ICON));
    EXPECT_EQ(item.GetType(), static_cast<DWORD>(RESTYPE_ICON));
    ASSERT_EQ(item.GetDataSize(), content.size());
    EXPECT_EQ(std::memcmp(item.GetData()->GetData(), content.data(), content.size()), 0);
    ExpectFieldsKept();
}

TEST_F(LoadResFileTest, EmptyFileSucceedsWithNoData)
{
    EXPECT_TRUE(item.LoadResFile(CString(Write("empty", "")), RESTYPE_HTML));
    EXPECT_EQ(item.GetDataSize(), 0u);
    EXPECT_EQ(item.GetType(), static_cast<DWORD>(RESTYPE_HTML));
}

// Missing path, directory, file held open exclusively, and empty path. Each must return FALSE and
// empty the data. Each must keep the video type rather than set the icon type, and keep the other
// fields.
TEST_F(LoadResFileTest, FailuresEmptyTheDataAndKeepTheType)
{
    std::string held = Write("held", "abc");
    CFile holder;
    ASSERT_TRUE(holder.Open(held.c_str(), CFile::modeRead | CFile::shareExclusive));
    std::filesystem::create_directory(dir / "folder");

    struct Case {
        const char* label;
        std::string path;
    } cases[] = {
        {"missing", (dir / "missing").string()},
        {"directory", (dir / "folder").string()},
        {"held exclusively", held},
        {"empty path", ""},
    };
    for (const Case& c : cases) {
        // The data is refilled each round, so its emptying is observed for every case.
        BYTE old[] = {1, 2, 3};
        item.SetData(old, 3);
        EXPECT_FALSE(item.LoadResFile(CString(c.path), RESTYPE_ICON)) << c.label;
        EXPECT_EQ(item.GetDataSize(), 0u) << c.label;
        EXPECT_EQ(item.GetType(), static_cast<DWORD>(RESTYPE_VIDEO)) << c.label;
        ExpectFieldsKept();
    }
}

// The record reads the data length back as a signed 32-bit value: 2 GiB and
// more could be written but never read again, so such a file never gets in.
TEST_F(LoadResFileTest, FilesOfTwoGibibytesOrMoreFail)
{
    // 2 GiB, and 4 GiB plus 10. Cut to 32 bits the latter would read as a size of only 10.
    for (long long size : {0x80000000LL, 0x100000000LL + 10}) {
        // Sparse: no disk space is used, and the item must not try to hold it.
        std::string path = (dir / "huge").string();
        // ftruncate makes a sparse file of the full size without writing data.
        int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
        EXPECT_FALSE(item.LoadResFile(CString(path), RESTYPE_IMAGE)) << size;
        EXPECT_EQ(item.GetDataSize(), 0u) << size;
        EXPECT_EQ(item.GetType(), static_cast<DWORD>(RESTYPE_VIDEO)) << size;
    }
}

TEST_F(LoadResFileTest, FifosAndDevicesFailAtOnce)
{
    std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FifoWatchdog watchdog(fifo, FifoWatchdog::reader);
    // A FIFO, /dev/null and /dev/zero must all be refused without reading. /dev/zero never ends.
    for (const std::string& path : {fifo, std::string("/dev/null"), std::string("/dev/zero")}) {
        BYTE old[] = {1, 2, 3};
        item.SetData(old, 3);
        EXPECT_FALSE(item.LoadResFile(CString(path), RESTYPE_ICON)) << path;
        EXPECT_EQ(item.GetDataSize(), 0u) << path;
        EXPECT_EQ(item.GetType(), static_cast<DWORD>(RESTYPE_VIDEO)) << path;
    }
    // Per the watchdog's report, opening the FIFO must not have blocked waiting for a writer.
    EXPECT_FALSE(watchdog.Finish()) << "opening the FIFO waited for a writer";
}

// Files under /proc report a size of 0 and still have content.
TEST_F(LoadResFileTest, FileThatReportsLessThanItHoldsIsReadToItsEnd)
{
    std::ifstream in("/proc/version", std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // These asserts establish the premise: the file has content while stat reports a size of 0.
    ASSERT_FALSE(expected.empty());
    struct stat st;
    ASSERT_EQ(stat("/proc/version", &st), 0);
    ASSERT_EQ(st.st_size, 0);

    EXPECT_TRUE(item.LoadResFile("/proc/version", RESTYPE_HTML));
    EXPECT_EQ(item.GetType(), static_cast<DWORD>(RESTYPE_HTML));
    ASSERT_EQ(item.GetDataSize(), expected.size());
    EXPECT_EQ(std::memcmp(item.GetData()->GetData(), expected.data(), expected.size()), 0);
}

// An exclusive open succeeding afterwards shows that LoadResFile closed the file.
TEST_F(LoadResFileTest, FileIsNotHeldAfterLoading)
{
    std::string path = Write("b.bin", "xyz");
    ASSERT_TRUE(item.LoadResFile(CString(path), RESTYPE_IMAGE));
    CFile again;
    EXPECT_TRUE(again.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
}

} // namespace
