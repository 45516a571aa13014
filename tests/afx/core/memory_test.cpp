// Running out of memory inside the framework: whatever allocates raises the
// framework's memory exception, which MFC code catches as CException*, never
// std::bad_alloc, which would end such a host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "afx/afx.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/memory_limit.h"

class CTally : public CObject {
    DECLARE_SERIAL(CTally)
public:
    char m_payload[64] = {};
};
IMPLEMENT_SERIAL(CTally, CObject, 1)

namespace {

TEST(FrameworkMemory, EveryAllocationFailureRaisesTheMemoryException)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    // Prepared while there is memory; each operation then runs with none.
    const CString longText(std::string(64 << 10, 't'));
    CObList list;
    CTally element;
    list.AddTail(&element);
    CList<CString> texts;
    CString appended("start");
    CMemFile storeFile;
    CArchive storing(&storeFile, CArchive::store);
    CTally unwritten;
    Bytes stringRecord = StoreBytes([&](CArchive& ar) { ar << longText; });
    CMemFile loadFile(stringRecord.data(), static_cast<UINT>(stringRecord.size()));
    CArchive loading(&loadFile, CArchive::load);
    CString target;

    struct Operation {
        const char* label;
        std::function<void()> run;
        std::function<bool()> unchanged; // what a failed operation must leave as it was
    };
    std::vector<Operation> operations = {
        {"list node at the tail", [&] { list.AddTail(&element); }, [&] { return list.GetCount() == 1; }},
        {"list node at the head", [&] { list.AddHead(&element); }, [&] { return list.GetCount() == 1; }},
        {"list node before a position", [&] { list.InsertBefore(list.GetHeadPosition(), &element); },
         [&] { return list.GetCount() == 1; }},
        {"value list node", [&] { texts.AddTail(CString()); }, [&] { return texts.IsEmpty(); }},
        {"string copy", [&] { CString copy(longText); }, [] { return true; }},
        {"string append", [&] { appended += longText; }, [&] { return appended == "start"; }},
        {"string format", [&] { target.Format("%s!", longText.GetString()); }, [] { return true; }},
        {"archive buffer", [&] { CArchive ar(&storeFile, CArchive::store); }, [] { return true; }},
        {"object", [] { CObject* volatile made = new CTally; delete made; }, [] { return true; }},
        {"archive exception", [] { AfxThrowArchiveException(CArchiveException::endOfFile, "some file"); },
         [] { return true; }},
        {"archive object map", [&] { storing << static_cast<CObject*>(&unwritten); }, [] { return true; }},
        {"archive string", [&] { loading >> target; }, [] { return true; }},
    };

    // Each in a child of its own, so that one cannot disturb the next.
    for (const Operation& op : operations) {
        int result = RunWithAddressSpaceHeadroom(256u << 20, [&] {
            {
                HeapExhaustion hog;
                try {
                    op.run();
                    return 11;
                } catch (CMemoryException* e) {
                    e->Delete();
                } catch (CException* e) {
                    e->Delete();
                    return 12;
                }
            }
            return op.unchanged() ? 0 : 13;
        });
        EXPECT_EQ(result, 0) << op.label << " " << kChildResults;
    }
}

} // namespace
