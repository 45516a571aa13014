// Running out of memory inside the module: every allocation failure reaches
// the host as the framework's memory exception, which a host written the MFC
// way catches as CException*, and leaves items and libraries whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>

#include "kestrum/kestrum.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/memory_limit.h"

namespace {

// A read-only file that serves head, then count copies of fill, then tail,
// without holding the filler anywhere: a record hundreds of mebibytes long
// costs no memory until a reader keeps it.
class GeneratedFile : public CFile {
public:
    GeneratedFile(Bytes head, ULONGLONG count, BYTE fill, Bytes tail)
        : m_head(std::move(head)), m_count(count), m_fill(fill), m_tail(std::move(tail))
    {
    }

    UINT Read(void* lpBuf, UINT nCount) override
    {
        BYTE* out = static_cast<BYTE*>(lpBuf);
        UINT done = 0;
        while (done < nCount && m_position < GetLength()) {
            ULONGLONG fillEnd = m_head.size() + m_count;
            UINT n;
            if (m_position < m_head.size()) {
                n = static_cast<UINT>(std::min<ULONGLONG>(nCount - done, m_head.size() - m_position));
                std::memcpy(out + done, m_head.data() + m_position, n);
            } else if (m_position < fillEnd) {
                n = static_cast<UINT>(std::min<ULONGLONG>(nCount - done, fillEnd - m_position));
                std::memset(out + done, m_fill, n);
            } else {
                n = static_cast<UINT>(std::min<ULONGLONG>(nCount - done, GetLength() - m_position));
                std::memcpy(out + done, m_tail.data() + (m_position - fillEnd), n);
            }
            done += n;
            m_position += n;
        }
        return done;
    }
    ULONGLONG GetLength() const override { return m_head.size() + m_count + m_tail.size(); }
    ULONGLONG GetPosition() const override { return m_position; }

private:
    Bytes m_head;
    ULONGLONG m_count;
    BYTE m_fill;
    Bytes m_tail;
    ULONGLONG m_position = 0;
};

constexpr ULONGLONG k300MiB = 300ull << 20;
// Less than any of the 300 MiB fields needs, far more than everything else.
constexpr size_t kHeadroom = 256u << 20;

Bytes LongLength(ULONGLONG length)
{
    Bytes b = {0xFF, 0xFF, 0xFF};
    Put32(b, static_cast<DWORD>(length));
    return b;
}

Bytes EmptyTypeKeywordAndData()
{
    Bytes b;
    Put32(b, RESTYPE_IMAGE);
    b.push_back(0);
    Put32(b, 0);
    return b;
}

struct LongField {
    const char* label;
    Bytes head;
    BYTE fill;
    Bytes tail;

    friend void PrintTo(const LongField& f, std::ostream* os) { *os << f.label; }
};

Bytes RecordStart()
{
    Bytes b;
    Put32(b, 0);
    Put32(b, 0x80000001);
    return b;
}

class LongFieldUnderMemoryLimit : public ::testing::TestWithParam<LongField> {};

TEST_P(LongFieldUnderMemoryLimit, RaisesTheMemoryExceptionAndLeavesTheItemWhole)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    const LongField& f = GetParam();
    int result = RunWithAddressSpaceHeadroom(kHeadroom, [&] {
        GeneratedFile file(f.head, k300MiB, f.fill, f.tail);
        CZELResItem item;
        item.SetName("before");
        try {
            CArchive ar(&file, CArchive::load);
            item.Serialize(ar);
            return 11; // 300 MiB fitted where 256 MiB were left
        } catch (CMemoryException* e) {
            e->Delete();
        } catch (CException* e) {
            e->Delete();
            return 12;
        }
        if (item.GetData()->GetSize() != static_cast<INT_PTR>(item.GetDataSize()))
            return 13;
        item.SetName("after");
        return item.GetName() == "after" ? 0 : 14;
    });
    EXPECT_EQ(result, 0) << kChildResults;
}

INSTANTIATE_TEST_SUITE_P(
    Item, LongFieldUnderMemoryLimit,
    ::testing::Values(
        LongField{"Name", RecordStart() + LongLength(k300MiB), 'n', EmptyTypeKeywordAndData()},
        LongField{"Utf16Name", RecordStart() + Bytes{0xFF, 0xFE, 0xFF} + LongLength(k300MiB / 2), 'n',
                  EmptyTypeKeywordAndData()},
        LongField{"Keyword",
                  [] {
                      Bytes b = RecordStart();
                      b.push_back(0);
                      Put32(b, RESTYPE_IMAGE);
                      return b + LongLength(k300MiB);
                  }(),
                  'k', Bytes{0, 0, 0, 0}},
        LongField{"Data",
                  [] {
                      Bytes b = RecordStart();
                      b.push_back(0);
                      Put32(b, RESTYPE_IMAGE);
                      b.push_back(0);
                      Put32(b, static_cast<DWORD>(k300MiB));
                      return b;
                  }(),
                  0xD7, Bytes{}}),
    [](const auto& info) { return std::string(info.param.label); });

CZELResItem* NewItem(const char* name)
{
    auto* item = new CZELResItem;
    item->SetName(name);
    BYTE bytes[] = {1, 2, 3};
    item->SetData(bytes, sizeof bytes);
    return item;
}

TEST(LibraryMemory, AddResourceWithoutMemoryLeavesLibraryAndItemAsTheyWere)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    int result = RunWithAddressSpaceHeadroom(kHeadroom, [] {
        CZELKestrum lib;
        lib.AddResource(NewItem("one"));
        lib.AddResource(NewItem("two"));
        CZELResItem* item = NewItem("three");
        item->SetID(7);
        {
            HeapExhaustion hog;
            try {
                lib.AddResource(item);
                return 11;
            } catch (CMemoryException* e) {
                e->Delete();
            }
        }
        if (item->GetID() != 7)
            return 12;
        if (lib.GetResList()->GetCount() != 2 || lib.GetResItem(7))
            return 13;
        // No ID was used up: the item gets the one it would have had.
        lib.AddResource(item);
        return item->GetID() == 0x80000002 ? 0 : 14;
    });
    EXPECT_EQ(result, 0) << kChildResults;
}

// Loads a library with one block of memory to spare, for every size of that
// block from nothing to enough. What a load allocates is carved from the
// block in turn, so the growing sizes move the failure through each of its
// allocations: the archive's map, the items, their data, the list's nodes.
// Every attempt either loads or raises the memory exception, and leaves only
// whole, distinct items in the list.
TEST(LibraryMemory, LoadingWithEveryAmountOfMemoryFailsCleanlyOrLoads)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    // Data of 1000 bytes each, so that the blocks the items need dwarf the
    // allocator's lists of small freed blocks.
    const Bytes data(1000, 0x3C);
    CZELKestrum source;
    for (const char* name : {"one", "two", "three"}) {
        CZELResItem* item = NewItem(name);
        item->SetData(data.data(), static_cast<DWORD>(data.size()));
        source.AddResource(item);
    }
    Bytes bytes = StoreBytes([&](CArchive& ar) { source.Serialize(ar); });

    int result = RunWithAddressSpaceHeadroom(kHeadroom, [&] {
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CZELKestrum lib;
        BYTE buffer[4096]; // the archive's: the spare memory goes to the library alone
        int memoryFailures = 0;
        for (size_t spare = 0;; spare += 16) {
            if (spare > (64u << 10))
                return 15; // never loaded
            HeapExhaustion hog(spare);
            try {
                file.SeekToBegin();
                CArchive ar(&file, CArchive::load, sizeof buffer, buffer);
                lib.Serialize(ar);
                break;
            } catch (CMemoryException* e) {
                e->Delete();
                ++memoryFailures;
            } catch (CException* e) {
                e->Delete();
                return 12;
            }
            // Checked without allocating: the memory is still taken.
            CZELResList* list = lib.GetResList();
            for (POSITION pos = list->GetHeadPosition(); pos;) {
                CZELResItem* item = list->GetNext(pos);
                if (!item || item->GetDataSize() != data.size())
                    return 13;
                for (POSITION later = pos; later;) {
                    if (list->GetNext(later) == item)
                        return 14;
                }
            }
        }
        if (memoryFailures == 0)
            return 16; // never short of memory, so nothing was shown
        CZELResItem* third = lib.GetResItem(0x80000002);
        return lib.GetResList()->GetCount() == 3 && third && third->GetName() == "three" ? 0 : 17;
    });
    EXPECT_EQ(result, 0) << kChildResults;
}

TEST(ModuleMemory, InitKestrumDLLWithoutMemoryRaisesTheMemoryException)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    auto linked = [] {
        int n = 0;
        for (CDynLinkLibrary* dll = AfxGetModuleState()->m_pLibraryListHead; dll; dll = dll->m_pNextDLL)
            ++n;
        return n;
    };
    int result = RunWithAddressSpaceHeadroom(kHeadroom, [&] {
        int before = linked();
        {
            HeapExhaustion hog;
            try {
                InitKestrumDLL();
                return 11;
            } catch (CMemoryException* e) {
                e->Delete();
            }
        }
        return linked() == before ? 0 : 12;
    });
    EXPECT_EQ(result, 0) << kChildResults;
}

} // namespace
