/*
 * Tests CArchive's binary format and its error handling, mostly by handing a lambda to StoreBytes
 * or LoadBytes and comparing the bytes or values that come back. The format cases cover
 * fixed-width little-endian integers, the two-form count encoding, and object records made of
 * class tags and back-references. The error cases compare ArchiveCauseOf against CArchiveException
 * causes: wrong class, wrong schema, truncated input and wrong archive direction. Further tests
 * check buffering with large transfers and undersized caller buffers, and a CByteArray load that
 * promises more bytes than exist. CNote and CVersioned are the serializable classes these tests
 * write and read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "afx/afx.h"
#include "tests/support/archive_bytes.h"

// A serializable note whose next pointer may repeat an earlier object, so the archive must write a
// back-reference instead of a second copy.
class CNote : public CObject {
    DECLARE_SERIAL(CNote)
public:
    CString m_text;
    CNote* m_pNext = nullptr; // may point at a note written earlier
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // Storing and loading handle text first, then the pointer; changing the order on only
            // one side would misread every stream.
            ar << m_text << m_pNext;
        } else {
            ar >> m_text;
            ar >> m_pNext;
        }
    }
};
// Schema 2 carries no VERSIONABLE_SCHEMA flag, so a CNote record with any other schema fails with
// badSchema, as StrictClassRefusesAnotherSchema checks with schema 1.
IMPLEMENT_SERIAL(CNote, CObject, 2)

// A class that reads every schema it ever wrote.
class CVersioned : public CObject {
    DECLARE_SERIAL(CVersioned)
public:
    UINT m_loadedSchema = 0;
    void Serialize(CArchive& ar) override
    {
        // GetObjectSchema gives the schema number read from the record being loaded; the
        // versionable test expects 1 for a record written with schema 1.
        if (ar.IsLoading())
            m_loadedSchema = ar.GetObjectSchema();
    }
};
// The VERSIONABLE_SCHEMA flag lets records whose schema differs from 3 load, so Serialize can
// branch on the schema it reads.
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 3)

namespace {

TEST(ArchiveIntegers, AreLittleEndianAndFixedSize)
{
    Bytes stored = StoreBytes([](CArchive& ar) {
        ar << static_cast<BYTE>(0x01) << static_cast<WORD>(0x0302) << static_cast<DWORD>(0x07060504)
           << static_cast<LONG>(-2);
    });
    // WORD 0x0302 comes out as 02 03 and LONG -2 as FE FF FF FF: low byte first, each type at its
    // full width, with no tags between values.
    EXPECT_EQ(stored, (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFE, 0xFF, 0xFF, 0xFF}));
    BYTE b;
    WORD w;
    DWORD d;
    LONG l;
    LoadBytes(stored, [&](CArchive& ar) { ar >> b >> w >> d >> l; });
    EXPECT_EQ(b, 1);
    EXPECT_EQ(w, 0x0302);
    EXPECT_EQ(d, 0x07060504u);
    EXPECT_EQ(l, -2);
}

TEST(ArchiveIntegers, EndingInsideAWordThrowsEndOfFile)
{
    DWORD d;
    // Only three of a DWORD's four bytes exist, so the read throws endOfFile.
    EXPECT_EQ(ArchiveCauseOf([&] { LoadBytes({1, 2, 3}, [&](CArchive& ar) { ar >> d; }); }),
              CArchiveException::endOfFile);
}

TEST(ArchiveCounts, ShortAndLongForms)
{
    struct {
        DWORD count;
        Bytes bytes;
    } cases[] = {{0, {0, 0}}, {0xFFFE, {0xFE, 0xFF}}, {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
                 {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}}};
    for (auto& c : cases) {
        EXPECT_EQ(StoreBytes([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes);
        DWORD_PTR back = 0;
        LoadBytes(c.bytes, [&](CArchive& ar) { back = ar.ReadCount(); });
        EXPECT_EQ(back, c.count);
    }
}

TEST(ArchiveObjects, NewClassThenClassTagsAndBackReferences)
{
    CNote first, second;
    first.m_text = "a";
    second.m_text = "b";
    second.m_pNext = &first;
    Bytes stored = StoreBytes([&](CArchive& ar) {
        // The null pointer stored last is read into p3, which starts non-null, to show loading
        // overwrites it with null.
        ar << &first << &second << static_cast<CObject*>(nullptr);
    });
    // The first note brings a new-class record with schema 2 and its five-letter name; the second
    // note names its class by tag, and its m_pNext refers back to the first note by index instead
    // of writing it again.
    Bytes expected = {0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'C', 'N', 'o', 't', 'e', 0x01, 'a', 0x00, 0x00,
                      0x01, 0x80, 0x01, 'b', 0x02, 0x00, 0x00, 0x00};
    EXPECT_EQ(stored, expected);

    CObject* p1 = nullptr;
    CObject* p2 = nullptr;
    CObject* p3 = &first;
    LoadBytes(stored, [&](CArchive& ar) { ar >> p1 >> p2 >> p3; });
    // Loaded objects are created by the archive and belong to the caller, so they are freed here.
    std::unique_ptr<CObject> own1(p1), own2(p2);
    ASSERT_TRUE(p1 && p1->IsKindOf(RUNTIME_CLASS(CNote)));
    auto* n2 = static_cast<CNote*>(p2);
    EXPECT_EQ(n2->m_text, "b");
    EXPECT_EQ(n2->m_pNext, p1); // the reference came back as the same object
    EXPECT_EQ(p3, nullptr);
}

TEST(ArchiveObjects, TypedExtractionChecksTheClass)
{
    CNote note;
    Bytes stored = StoreBytes([&](CArchive& ar) { ar << &note; });
    CVersioned* wrong = nullptr;
    // A CNote record read through a CVersioned pointer throws badClass.
    EXPECT_EQ(ArchiveCauseOf([&] { LoadBytes(stored, [&](CArchive& ar) { ar >> wrong; }); }),
              CArchiveException::badClass);
    CNote* right = nullptr;
    LoadBytes(stored, [&](CArchive& ar) { ar >> right; });
    ASSERT_NE(right, nullptr);
    delete right;
}

TEST(ArchiveObjects, VersionableClassReadsOlderSchemas)
{
    // A new-class record with schema 1; the length 0x0A matches the ten characters of CVersioned,
    // and no object data follows because its Serialize reads nothing.
    Bytes stored = {0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00};
    PutText(stored, "CVersioned");
    CObject* p = nullptr;
    LoadBytes(stored, [&](CArchive& ar) { ar >> p; });
    std::unique_ptr<CObject> own(p);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<CVersioned*>(p)->m_loadedSchema, 1u);
}

TEST(ArchiveObjects, StrictClassRefusesAnotherSchema)
{
    Bytes stored = {0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'C', 'N', 'o', 't', 'e'};
    CObject* p = nullptr;
    EXPECT_EQ(ArchiveCauseOf([&] { LoadBytes(stored, [&](CArchive& ar) { ar >> p; }); }),
              CArchiveException::badSchema);
    // After the schema failure, the target pointer stays null.
    EXPECT_EQ(p, nullptr);
}

TEST(ArchiveObjects, HalfReadObjectIsDeletedAndForgotten)
{
    // A note whose text runs past the end: the new note is freed (the leak
    // checker of the sanitizer build would see it otherwise).
    Bytes stored = {0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'C', 'N', 'o', 't', 'e', 0x09, 'a'};
    CObject* p = nullptr;
    EXPECT_EQ(ArchiveCauseOf([&] { LoadBytes(stored, [&](CArchive& ar) { ar >> p; }); }),
              CArchiveException::endOfFile);
    // The note freed after the failed read is not left in p.
    EXPECT_EQ(p, nullptr);
}

TEST(ArchiveObjects, MapCountRunsOverClassesAndObjects)
{
    CNote a, b;
    UINT afterA = 0, afterB = 0;
    StoreBytes([&](CArchive& ar) {
        // The map count starts at 1 before anything is stored.
        EXPECT_EQ(ar.m_nMapCount, 1u);
        ar << &a;
        afterA = ar.m_nMapCount;
        ar << &b << &a;
        afterB = ar.m_nMapCount;
    });
    EXPECT_EQ(afterA, 3u); // class and object
    EXPECT_EQ(afterB, 4u); // one more object; the repeat takes no index
}

TEST(ArchiveModes, ReadingAStoringArchiveAndWritingALoadingOneFail)
{
    CMemFile file;
    CArchive store(&file, CArchive::store);
    DWORD d;
    EXPECT_EQ(ArchiveCauseOf([&] { store >> d; }), CArchiveException::writeOnly);
    // Close flushes the storing archive into the file, which must happen before the file is
    // rewound and loaded.
    store.Close();
    file.SeekToBegin();
    CArchive load(&file, CArchive::load);
    EXPECT_EQ(ArchiveCauseOf([&] { load << d; }), CArchiveException::readOnly);
}

TEST(ArchiveBuffering, LargeReadsAndWritesBypassTheBuffer)
{
    Bytes big(100000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<BYTE>(i * 31);
    Bytes stored = StoreBytes([&](CArchive& ar) {
        ar << static_cast<BYTE>(7);
        ar.Write(big.data(), static_cast<UINT>(big.size()));
        ar << static_cast<BYTE>(8);
    });
    // The stored size is exactly the payload plus the two single bytes, so the large Write adds no
    // framing of its own.
    ASSERT_EQ(stored.size(), big.size() + 2);
    Bytes back(big.size());
    BYTE first = 0, last = 0;
    LoadBytes(stored, [&](CArchive& ar) {
        ar >> first;
        EXPECT_EQ(ar.Read(back.data(), static_cast<UINT>(back.size())), back.size());
        ar >> last;
    });
    EXPECT_EQ(first, 7);
    EXPECT_EQ(back, big);
    EXPECT_EQ(last, 8);
}

// A caller's buffer below the archive's minimum is never written past; the
// archive works as well as with any other buffer.
TEST(ArchiveBuffering, CallersBufferBelowTheMinimumIsNeverWrittenPast)
{
    Bytes payload(300);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<BYTE>(i * 13);
    // Each size, including zero and a negative value, must still yield a working archive over the
    // same 16-byte buffer.
    for (int size : {16, 127, 0, -5}) {
        // Buffer and guard sit side by side, so any write past the 16 bytes lands in the guard,
        // which is filled with 0xA5 and checked at the end.
        struct {
            BYTE buffer[16];
            BYTE guard[512]; // what lies right after the caller's buffer
        } memory;
        std::memset(&memory, 0xA5, sizeof memory);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store, size, memory.buffer);
            ar << static_cast<DWORD>(0x01020304);
            ar.Write(payload.data(), static_cast<UINT>(payload.size()));
            ar << CString("tail") << static_cast<WORD>(0xBEEF);
            ar.Close();
        }
        // 4 bytes for the DWORD, 300 for the payload, 5 for "tail" (one length byte and four
        // characters) and 2 for the WORD.
        EXPECT_EQ(file.GetLength(), 4 + payload.size() + 5 + 2) << size;

        file.SeekToBegin();
        DWORD head = 0;
        Bytes back(payload.size());
        CString tail;
        WORD last = 0;
        {
            CArchive ar(&file, CArchive::load, size, memory.buffer);
            ar >> head;
            ar.EnsureRead(back.data(), static_cast<UINT>(back.size()));
            ar >> tail >> last;
        }
        EXPECT_EQ(head, 0x01020304u) << size;
        EXPECT_EQ(back, payload) << size;
        EXPECT_EQ(tail, "tail") << size;
        EXPECT_EQ(last, 0xBEEF) << size;
        // Every guard byte must still hold 0xA5 after both storing and loading.
        EXPECT_TRUE(std::all_of(std::begin(memory.guard), std::end(memory.guard), [](BYTE b) { return b == 0xA5; }))
            << "the archive wrote past a caller's buffer of " << size << " bytes";
    }
}

TEST(ArchiveByteArray, BoundedReadFailsCleanlyWhenTheBytesAreMissing)
{
    Bytes stored;
    Put16(stored, 0xFFFF);
    Put32(stored, 0x40000000); // a gibibyte promised, ten bytes there
    stored.insert(stored.end(), 10, 0x11);
    CByteArray array;
    array.Add(1);
    EXPECT_EQ(ArchiveCauseOf([&] { LoadBytes(stored, [&](CArchive& ar) { array.Serialize(ar); }); }),
              CArchiveException::endOfFile);
    // The failed load leaves the array empty, with neither its old element nor part of the new
    // data.
    EXPECT_EQ(array.GetSize(), 0);

    CByteArray good;
    for (BYTE b : {5, 6, 7})
        good.Add(b);
    Bytes bytes = StoreBytes([&](CArchive& ar) { good.Serialize(ar); });
    // A count of 3 in two bytes, then the three elements.
    EXPECT_EQ(bytes, (Bytes{3, 0, 5, 6, 7}));
    CByteArray back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetSize(), 3);
    EXPECT_EQ(back[2], 7);
}

} // namespace
