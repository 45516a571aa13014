/*
 * Checks CZELKestrum, an owning list of CZELResItem objects with local IDs, against exact archive
 * bytes, and through its ID, lookup, update and clear operations. StoreBytes and LoadBytes run
 * Serialize over a CArchive. The expected bytes are assembled by helpers that spell out the
 * layout: a zero 32-bit word, a 16-bit count, then each item as an archive object tag followed by
 * its fields. The library shares the archive's running class and object map, so tests write host
 * objects and item pointers around it to fix the indices. Corrupt inputs run through a
 * parameterized suite that checks the exception cause and that the list stays well formed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "kestrum/kestrum.h"
#include "tests/support/archive_bytes.h"

// An object of the host's own, written through the same archives as the
// library.
class CHostThing : public CObject {
    // The schema is 1 (see IMPLEMENT_SERIAL), so this class's tags carry schema 1 in the expected
    // bytes.
    DECLARE_SERIAL(CHostThing)
public:
    WORD m_value = 0;
    // Only the one word is written or read, so each object is two bytes after its tag.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
};
IMPLEMENT_SERIAL(CHostThing, CObject, 1)

namespace {

// These are one item's fields in Serialize order: a zero 32-bit word, the ID, a one-byte name
// length and the text, the type, a zero byte, the data length and the data. For example, ("one",
// 2, {1,2}) is 4+4+1+3+4+1+4+2 = 23 bytes.
Bytes ItemRecord(DWORD id, const std::string& name, DWORD type, const Bytes& data = {})
{
    Bytes b;
    Put32(b, 0);
    Put32(b, id);
    b.push_back(static_cast<BYTE>(name.size()));
    PutText(b, name);
    Put32(b, type);
    b.push_back(0);
    Put32(b, static_cast<DWORD>(data.size()));
    return b + data;
}

// A new-class tag is 0xFFFF, the schema, the name length and the name. The class takes the next
// map index, and the object that follows takes the one after.
Bytes NewClassTag(const std::string& name, unsigned schema = 0)
{
    Bytes b;
    Put16(b, 0xFFFF);
    Put16(b, schema);
    Put16(b, static_cast<unsigned>(name.size()));
    PutText(b, name);
    return b;
}

// Used as a reference word: 0x8000|n starts a new object of known class n, and a bare n names
// object n already read.
Bytes Word(unsigned w)
{
    Bytes b;
    Put16(b, w);
    return b;
}

// The item is created on the heap because AddResource takes it into the library's list.
CZELResItem* NewItem(const char* name, DWORD type, std::initializer_list<BYTE> data = {})
{
    auto* item = new CZELResItem;
    item->SetName(name);
    item->SetType(type);
    Bytes bytes(data);
    item->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    return item;
}

// Takes a snapshot of the list's pointers, from head to tail.
std::vector<CZELResItem*> Items(CZELKestrum& lib)
{
    std::vector<CZELResItem*> out;
    CZELResList* list = lib.GetResList();
    for (POSITION pos = list->GetHeadPosition(); pos;)
        out.push_back(list->GetNext(pos));
    return out;
}

// The next ID a library will hand out, observed through AddResource.
DWORD NextID(CZELKestrum& lib)
{
    // AddResource hands the probe the next ID and advances the counter, and removal never lowers
    // it. Each call therefore uses up one ID, so call this only for the final check.
    CZELResItem* probe = new CZELResItem;
    lib.AddResource(probe);
    DWORD id = probe->GetID();
    lib.RemoveItem(probe);
    return id;
}

// The class tag takes index 1 and the first item index 2. The later items use 0x8001, class 1
// already known, and take indices 3 and 4. The types 2, 5 and 1 match ICON, CURSOR and IMAGE in
// FillThree.
Bytes ThreeItemLibraryBytes()
{
    Bytes b;
    Put32(b, 0);
    Put16(b, 3);
    return b + NewClassTag("CZELResItem") + ItemRecord(0x80000000, "one", 2, {1, 2}) + Word(0x8001) +
           ItemRecord(0x80000001, "two", 5) + Word(0x8001) + ItemRecord(0x80000002, "three", 1, {9});
}

void FillThree(CZELKestrum& lib)
{
    lib.AddResource(NewItem("one", RESTYPE_ICON, {1, 2}));
    lib.AddResource(NewItem("two", RESTYPE_CURSOR));
    lib.AddResource(NewItem("three", RESTYPE_IMAGE, {9}));
}

TEST(LibraryArchive, ThreeItemsAreTheDocumentedBytes)
{
    CZELKestrum lib;
    FillThree(lib);
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { lib.Serialize(ar); }), ThreeItemLibraryBytes());

    CZELKestrum loaded;
    ULONGLONG consumed = LoadBytes(ThreeItemLibraryBytes(), [&](CArchive& ar) { loaded.Serialize(ar); });
    // Loading reads exactly what was written, so anything stored after the library stays aligned.
    EXPECT_EQ(consumed, ThreeItemLibraryBytes().size());
    auto items = Items(loaded);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetName(), "one");
    EXPECT_EQ(items[0]->GetID(), 0x80000000u);
    EXPECT_EQ(items[0]->GetDataSize(), 2u);
    EXPECT_EQ(items[1]->GetType(), static_cast<DWORD>(RESTYPE_CURSOR));
    EXPECT_EQ(items[2]->GetData()->GetAt(0), 9);
    // Loaded IDs reach 0x80000002, so the counter resumes at that plus one.
    EXPECT_EQ(NextID(loaded), 0x80000003u);
}

TEST(LibraryArchive, EmptyLibraryIsSixZeroBytes)
{
    CZELKestrum lib;
    // This is the zero word and a count of 0. No class tag appears, since no item is written.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { lib.Serialize(ar); }), Bytes(6, 0));
}

TEST(LibraryArchive, SharesTheRunningIndexWithTheHostsObjects)
{
    CHostThing a, b;
    a.m_value = 0x1111;
    b.m_value = 0x2222;
    CZELKestrum lib;
    lib.AddResource(NewItem("x", 1));
    lib.AddResource(NewItem("y", 1));
    Bytes stored = StoreBytes([&](CArchive& ar) {
        ar << &a << &b;
        lib.Serialize(ar);
    });

    // Host class takes index 1, its objects 2 and 3; then the item class 4,
    // the items 5 and 6.
    Bytes expected = NewClassTag("CHostThing", 1) + Word(0x1111) + Word(0x8001) + Word(0x2222);
    Put32(expected, 0);
    Put16(expected, 2);
    // The second item's tag is 0x8004, which shows the library continues the archive's map rather
    // than starting its own at 1.
    expected = expected + NewClassTag("CZELResItem") + ItemRecord(0x80000000, "x", 1) + Word(0x8004) +
               ItemRecord(0x80000001, "y", 1);
    EXPECT_EQ(stored, expected);

    CZELKestrum loaded;
    LoadBytes(stored, [&](CArchive& ar) {
        CObject* first;
        CObject* second;
        ar >> first >> second;
        // Objects read through the archive belong to the caller, which deletes them here.
        std::unique_ptr<CObject> own1(first), own2(second);
        EXPECT_EQ(static_cast<CHostThing*>(first)->m_value, 0x1111);
        loaded.Serialize(ar);
    });
    ASSERT_EQ(Items(loaded).size(), 2u);
    EXPECT_EQ(Items(loaded)[1]->GetName(), "y");
}

// A document that wrote a pointer to one of the library's items before the
// library: the library still writes each of its items whole, as a new
// object, so that its reader (which owns what it reads) can load it, and a
// reference written after the library names the library's copy.
TEST(LibraryArchive, ItemPointerWrittenBeforeTheLibraryStillLoads)
{
    CZELKestrum lib;
    FillThree(lib);
    CZELResItem* chosen = lib.GetResItem(0x80000001);
    Bytes stored = StoreBytes([&](CArchive& ar) {
        ar << chosen;
        lib.Serialize(ar);
        ar << chosen;
    });

    // The item class takes index 1 and the early item 2; the library's items
    // 3, 4 and 5; the later reference names 4, the library's copy.
    Bytes expected = NewClassTag("CZELResItem") + ItemRecord(0x80000001, "two", 5);
    Put32(expected, 0);
    Put16(expected, 3);
    expected = expected + Word(0x8001) + ItemRecord(0x80000000, "one", 2, {1, 2}) + Word(0x8001) +
               ItemRecord(0x80000001, "two", 5) + Word(0x8001) + ItemRecord(0x80000002, "three", 1, {9}) +
               Word(0x0004);
    EXPECT_EQ(stored, expected);

    CZELKestrum loaded;
    CObject* early = nullptr;
    CObject* later = nullptr;
    ULONGLONG consumed = LoadBytes(stored, [&](CArchive& ar) {
        ar >> early;
        loaded.Serialize(ar);
        ar >> later;
    });
    std::unique_ptr<CObject> ownEarly(early); // read before the library: the document's own
    EXPECT_EQ(consumed, stored.size());
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(static_cast<CZELResItem*>(early)->GetName(), "two");
    auto items = Items(loaded);
    ASSERT_EQ(items.size(), 3u);
    // The object read early and the library's item are separate objects with the same contents.
    EXPECT_NE(items[1], early);
    EXPECT_EQ(items[1]->GetName(), "two");
    // The reference written after the library resolves to the library's own item, not to the early
    // copy.
    EXPECT_EQ(later, items[1]);
    EXPECT_EQ(NextID(loaded), 0x80000003u);
}

// A short tag cannot hold a class index of 0x7FFF or more, so the long form is 0x7FFF followed by
// the 32-bit word 0x80000000|index. Here the index is 1 + 1 + 0x7FFF = 0x8001.
TEST(LibraryArchive, ClassIndexFrom0x7FFFUsesTheLongTag)
{
    // Enough host objects that the item class lands at index 0x7FFF + 2.
    const int hostObjects = 0x7FFF;
    std::vector<std::unique_ptr<CHostThing>> things;
    for (int i = 0; i < hostObjects; ++i)
        things.push_back(std::make_unique<CHostThing>());
    CZELKestrum lib;
    FillThree(lib);
    Bytes stored = StoreBytes([&](CArchive& ar) {
        for (auto& t : things)
            ar << t.get();
        lib.Serialize(ar);
    });

    const DWORD classIndex = 1 + 1 + hostObjects; // host class, its objects, then ours
    Bytes tail;
    Put32(tail, 0);
    Put16(tail, 3);
    tail = tail + NewClassTag("CZELResItem") + ItemRecord(0x80000000, "one", 2, {1, 2});
    // The first item follows the new-class tag, so only the other two need a long tag. Only
    // "three", of type 1, carries data {9}.
    for (auto [id, name, type] : {std::tuple{0x80000001u, "two", 5u}, std::tuple{0x80000002u, "three", 1u}}) {
        Put16(tail, 0x7FFF);
        Put32(tail, 0x80000000u | classIndex);
        tail = tail + ItemRecord(id, name, type, type == 1 ? Bytes{9} : Bytes{});
    }
    ASSERT_GE(stored.size(), tail.size());
    // Only the library's tail is compared; the host objects' bytes are not under test.
    EXPECT_EQ(Bytes(stored.end() - static_cast<long>(tail.size()), stored.end()), tail);

    CZELKestrum loaded;
    LoadBytes(stored, [&](CArchive& ar) {
        for (int i = 0; i < hostObjects; ++i) {
            CObject* p;
            ar >> p;
            // Reading the host objects builds the same map, so the library's indices match on
            // load.
            delete p;
        }
        loaded.Serialize(ar);
    });
    auto items = Items(loaded);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2]->GetName(), "three");
}

TEST(LibraryArchive, LeadingWordOtherThanZeroLoadsAnEmptyLibraryQuietly)
{
    CZELKestrum lib;
    FillThree(lib);
    Bytes bytes = ThreeItemLibraryBytes();
    bytes[0] = 7;
    ULONGLONG consumed = LoadBytes(bytes, [&](CArchive& ar) { lib.Serialize(ar); });
    // Loading stops after the leading word: the list is emptied but the next ID is left as it was.
    EXPECT_EQ(consumed, 4u);
    EXPECT_TRUE(lib.GetResList()->IsEmpty());
    EXPECT_EQ(NextID(lib), 0x80000003u); // the next ID was not recomputed
}

// Corrupt archives: each fails with the archive exception and leaves only
// whole, distinct items of the item class in the list.
struct CorruptCase {
    const char* label;
    Bytes bytes;
    // cause is the expected CArchiveException cause, and itemsLeft is the number of items the list
    // holds afterwards.
    int cause;
    size_t itemsLeft;
};

class CorruptLibrary : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptLibrary, FailsWithTheArchiveExceptionAndAWellFormedList)
{
    const CorruptCase& c = GetParam();
    CZELKestrum lib;
    // Every case expects this item gone, even when the leading word itself is cut short, so the
    // list is emptied before anything can fail.
    lib.AddResource(NewItem("before", 1));
    int cause = ArchiveCauseOf([&] { LoadBytes(c.bytes, [&](CArchive& ar) { lib.Serialize(ar); }); });
    EXPECT_EQ(cause, c.cause);
    auto items = Items(lib);
    EXPECT_EQ(items.size(), c.itemsLeft);
    // A set of the pointers catches an item that was added twice.
    std::set<CZELResItem*> distinct(items.begin(), items.end());
    EXPECT_EQ(distinct.size(), items.size());
    for (CZELResItem* item : items) {
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsKindOf(RUNTIME_CLASS(CZELResItem)));
        // The data length matches the stated size, so no half-read item remains.
        EXPECT_EQ(item->GetData()->GetSize(), static_cast<INT_PTR>(item->GetDataSize()));
    }
}

Bytes Header(unsigned count)
{
    Bytes b;
    Put32(b, 0);
    Put16(b, count);
    return b;
}

Bytes Prefix(const Bytes& b, size_t n)
{
    return Bytes(b.begin(), b.begin() + static_cast<long>(n));
}

// In this prefix the class takes index 1 and the item index 2, which the reference cases below aim
// at.
const Bytes kFirst = NewClassTag("CZELResItem") + ItemRecord(0x80000000, "one", 2);

// Prefix 14 stops after two of the eleven letters of the class name, following the 6-byte header
// and 6 bytes of tag. A word of 0 is the null tag, 2 is the item already read, 1 is the class, and
// 0x0009 and 0x8009 are past the map. 0x8002 names an object as a class. A registered host class
// is still refused.
INSTANTIATE_TEST_SUITE_P(
    Load, CorruptLibrary,
    ::testing::Values(
        CorruptCase{"EndsInsideLeadingWord", {0, 0}, CArchiveException::endOfFile, 0},
        CorruptCase{"EndsInsideCount", {0, 0, 0, 0, 3}, CArchiveException::endOfFile, 0},
        CorruptCase{"EndsInsideClassName", Prefix(ThreeItemLibraryBytes(), 14),
                    CArchiveException::endOfFile, 0},
        CorruptCase{"EndsInsideSecondItemName",
                    Header(3) + kFirst + Word(0x8001) + Bytes{0, 0, 0, 0, 1, 0, 0, 0x80, 5, 't', 'w'},
                    CArchiveException::endOfFile, 1},
        CorruptCase{"EndsInsideData",
                    Header(1) + NewClassTag("CZELResItem") + Prefix(ItemRecord(1, "d", 1, Bytes(100, 1)), 100),
                    CArchiveException::endOfFile, 0},
        CorruptCase{"CountLargerThanItems", Header(5) + kFirst, CArchiveException::endOfFile, 1},
        CorruptCase{"UnregisteredClass", Header(1) + NewClassTag("CZELResItemX") + ItemRecord(1, "a", 1),
                    CArchiveException::badClass, 0},
        CorruptCase{"OverlongClassName", Header(1) + NewClassTag(std::string(200, 'C')), CArchiveException::badClass,
                    0},
        CorruptCase{"WrongSchema", Header(1) + NewClassTag("CZELResItem", 1) + ItemRecord(1, "a", 1),
                    CArchiveException::badSchema, 0},
        CorruptCase{"NullReference", Header(2) + kFirst + Word(0x0000), CArchiveException::badIndex, 1},
        CorruptCase{"ObjectAlreadyRead", Header(2) + kFirst + Word(0x0002), CArchiveException::badIndex, 1},
        CorruptCase{"ReferenceToTheClassAsObject", Header(2) + kFirst + Word(0x0001), CArchiveException::badIndex, 1},
        CorruptCase{"ReferencePastTheMap", Header(2) + kFirst + Word(0x0009), CArchiveException::badIndex, 1},
        CorruptCase{"ClassTagPastTheMap", Header(2) + kFirst + Word(0x8009), CArchiveException::badIndex, 1},
        CorruptCase{"ClassTagOfAnObject", Header(2) + kFirst + Word(0x8002), CArchiveException::badIndex, 1},
        CorruptCase{"ObjectOfAnotherRegisteredClass", Header(1) + NewClassTag("CHostThing", 1) + Word(0x1234),
                    CArchiveException::badClass, 0},
        CorruptCase{"NegativeDataLength", Header(1) + NewClassTag("CZELResItem") + [] {
                        Bytes r = ItemRecord(1, "a", 1);
                        r.resize(r.size() - 4);
                        // The data length becomes 0xFFFFFFFF, which is rejected with badIndex.
                        Put32(r, 0xFFFFFFFF);
                        return r;
                    }(),
                    CArchiveException::badIndex, 0},
        CorruptCase{"DataLengthFarBeyondTheArchive", Header(1) + NewClassTag("CZELResItem") + [] {
                        Bytes r = ItemRecord(1, "a", 1);
                        r.resize(r.size() - 4);
                        // A length of 0x7FFFFFFF with only 64 bytes after it runs into the end of
                        // the archive.
                        Put32(r, 0x7FFFFFFF);
                        r.insert(r.end(), 64, 1);
                        return r;
                    }(),
                    CArchiveException::endOfFile, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LibraryIds, NewLibraryStartsAt0x80000000)
{
    CZELKestrum lib;
    CZELResItem* a = NewItem("a", 1);
    CZELResItem* b = NewItem("b", 1);
    EXPECT_TRUE(lib.AddResource(a));
    EXPECT_TRUE(lib.AddResource(b));
    // A new library's first two IDs are 0x80000000 and 0x80000001.
    EXPECT_EQ(a->GetID(), 0x80000000u);
    EXPECT_EQ(b->GetID(), 0x80000001u);
}

TEST(LibraryIds, LoadedEmptyLibraryContinuesAt0x80000001)
{
    CZELKestrum lib;
    // Loading six zero bytes leaves the counter at 0x80000001, not the 0x80000000 of a new
    // library.
    LoadBytes(Bytes(6, 0), [&](CArchive& ar) { lib.Serialize(ar); });
    EXPECT_EQ(NextID(lib), 0x80000001u);
}

TEST(LibraryIds, NextIdFollowsTheLargestLocalId)
{
    CZELKestrum lib;
    for (DWORD id : {5u, 0x80000003u, 0x80000001u}) {
        CZELResItem* item = NewItem("i", 1);
        lib.AddResource(item);
        // Setting IDs after adding bypasses the counter until UpdateNextID. The largest ID is
        // 0x80000003, so the next is 0x80000004.
        item->SetID(id);
    }
    lib.UpdateNextID();
    EXPECT_EQ(NextID(lib), 0x80000004u);

    Bytes saved = StoreBytes([&](CArchive& ar) { lib.Serialize(ar); });
    CZELKestrum loaded;
    LoadBytes(saved, [&](CArchive& ar) { loaded.Serialize(ar); });
    // The counter is recomputed from the loaded items and gives the same value.
    EXPECT_EQ(NextID(loaded), 0x80000004u);
}

TEST(LibraryIds, RemovingTheLargestThenReloadingHandsItsIdOutAgain)
{
    CZELKestrum lib;
    FillThree(lib);
    EXPECT_TRUE(lib.RemoveItem(0x80000002u));
    CZELResItem* added = NewItem("late", 1);
    lib.AddResource(added);
    EXPECT_EQ(added->GetID(), 0x80000003u); // removal alone never lowers the next ID
    EXPECT_TRUE(lib.RemoveItem(added));

    Bytes saved = StoreBytes([&](CArchive& ar) { lib.Serialize(ar); });
    CZELKestrum reloaded;
    LoadBytes(saved, [&](CArchive& ar) { reloaded.Serialize(ar); });
    // After both removals the saved IDs top out at 0x80000001, so the reloaded counter is
    // 0x80000002.
    EXPECT_EQ(NextID(reloaded), 0x80000002u);
}

TEST(LibraryLookup, FindsTheFirstFromTheHeadAndRemovesByIdOrPointer)
{
    CZELKestrum lib;
    FillThree(lib);
    auto items = Items(lib);
    items[2]->SetID(0x80000000); // duplicates are allowed
    EXPECT_EQ(lib.GetResItem(0x80000000), items[0]);
    EXPECT_EQ(lib.GetResItem(0x80000001), items[1]);
    EXPECT_EQ(lib.GetResItem(12345), nullptr);
    // GetDataSize here equals the item count, 3.
    EXPECT_EQ(lib.GetDataSize(), 3u);

    EXPECT_FALSE(lib.RemoveItem(12345u));
    EXPECT_TRUE(lib.RemoveItem(0x80000000u));
    // Removal by ID takes only the first match from the head, so items[2], which shares the ID, is
    // now what is found.
    EXPECT_EQ(lib.GetResItem(0x80000000), items[2]);
    EXPECT_TRUE(lib.RemoveItem(items[1]));
    EXPECT_EQ(Items(lib), std::vector<CZELResItem*>{items[2]});
}

TEST(LibraryLookup, RemovingAForeignItemFailsAndLeavesItAlive)
{
    CZELKestrum lib;
    FillThree(lib);
    // This stack item is never in the list, and removal by pointer matches identity, not ID.
    CZELResItem foreign;
    foreign.SetID(0x80000000);
    foreign.SetName("mine");
    EXPECT_FALSE(lib.RemoveItem(&foreign));
    EXPECT_EQ(foreign.GetName(), "mine");
    EXPECT_EQ(Items(lib).size(), 3u);
}

TEST(LibraryUpdate, MakesAnIndependentDeepCopy)
{
    CZELKestrum copy;
    copy.AddResource(NewItem("stale", 1));
    {
        CZELKestrum source;
        FillThree(source);
        Items(source)[1]->SetID(0x80000010);
        // Update drops the "stale" item and fills the list with deep copies of the source's items.
        copy.Update(&source);
        auto mine = Items(copy);
        auto theirs = Items(source);
        ASSERT_EQ(mine.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NE(mine[i], theirs[i]);
            EXPECT_EQ(mine[i]->GetID(), theirs[i]->GetID());
            EXPECT_EQ(mine[i]->GetName(), theirs[i]->GetName());
            EXPECT_EQ(mine[i]->GetDataSize(), theirs[i]->GetDataSize());
        }
        EXPECT_EQ(Items(source).size(), 3u);
    }
    // The source is gone; the copy stands on its own.
    auto mine = Items(copy);
    EXPECT_EQ(mine[0]->GetName(), "one");
    EXPECT_EQ(mine[0]->GetData()->GetAt(1), 2);
    // The copy's counter follows its largest ID, 0x80000010, so it is 0x80000011.
    EXPECT_EQ(NextID(copy), 0x80000011u);
}

TEST(LibraryUpdate, UpdateFromItselfLeavesTheLibraryUnchanged)
{
    CZELKestrum lib;
    FillThree(lib);
    auto before = Items(lib);
    // Updating from itself keeps the same item pointers and contents.
    lib.Update(&lib);
    EXPECT_EQ(Items(lib), before);
    EXPECT_EQ(before[0]->GetName(), "one");
    EXPECT_EQ(lib.GetDataSize(), 3u);
}

TEST(LibraryClear, DeletesItemsButKeepsTheNextId)
{
    CZELKestrum lib;
    FillThree(lib);
    lib.Clear();
    EXPECT_TRUE(lib.GetResList()->IsEmpty());
    EXPECT_EQ(lib.GetDataSize(), 0u);
    // Clear deletes the items, but the counter stays at 0x80000003.
    EXPECT_EQ(NextID(lib), 0x80000003u);
}

} // namespace
