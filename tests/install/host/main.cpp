// A host application built outside the Kestrum tree against an installed
// Kestrum. It reads a document's library, adds a resource file to it, saves
// the library to a new file and reads that back, checking that every item
// came back whole.
//
//   host IN.klib RESOURCE OUT.klib
#include <cstdio>
#include <cstring>

#include "kestrum/kestrum.h"

namespace {

// Reads the library from the file, or (store) writes it to the file; false,
// with the reason printed, when the file cannot be read or written.
bool Transfer(const char* path, CZELKestrum& library, bool store)
{
    try {
        UINT mode = store ? UINT(CFile::modeCreate | CFile::modeWrite) : UINT(CFile::modeRead);
        CFile file(path, mode);
        CArchive ar(&file, store ? CArchive::store : CArchive::load);
        library.Serialize(ar);
        ar.Close();
        file.Close();
        return true;
    } catch (CException* e) {
        char reason[256] = "";
        e->GetErrorMessage(reason, sizeof reason);
        std::printf("cannot %s %s: %s\n", store ? "write" : "read", path, reason);
        e->Delete();
        return false;
    }
}

bool SameBytes(CByteArray& a, CByteArray& b)
{
    return a.GetSize() == b.GetSize() && (a.GetSize() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) == 0);
}

bool SameItem(CZELResItem& a, CZELResItem& b)
{
    return a.GetID() == b.GetID() && a.GetName() == b.GetName() && a.GetType() == b.GetType() &&
           a.GetKeyword() == b.GetKeyword() && SameBytes(*a.GetData(), *b.GetData());
}

// Every item of the two libraries is the same, in the same order.
bool SameItems(CZELKestrum& a, CZELKestrum& b)
{
    CZELResList* listA = a.GetResList();
    CZELResList* listB = b.GetResList();
    if (listA->GetCount() != listB->GetCount())
        return false;
    POSITION posA = listA->GetHeadPosition();
    POSITION posB = listB->GetHeadPosition();
    while (posA && posB) {
        if (!SameItem(*listA->GetNext(posA), *listB->GetNext(posB)))
            return false;
    }
    return true;
}

void List(CZELKestrum& library)
{
    CZELResList* list = library.GetResList();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CZELResItem* item = list->GetNext(pos);
        std::printf("item 0x%08X type %u %u bytes \"%s\" \"%s\"\n", static_cast<unsigned>(item->GetID()),
                    static_cast<unsigned>(item->GetType()), static_cast<unsigned>(item->GetDataSize()),
                    item->GetName().GetString(), item->GetKeyword().GetString());
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: host IN.klib RESOURCE OUT.klib\n");
        return 2;
    }
    InitKestrumDLL();

    CZELKestrum library;
    if (!Transfer(argv[1], library, false))
        return 1;
    INT_PTR loaded = library.GetResList()->GetCount();
    std::printf("loaded %d items\n", static_cast<int>(loaded));

    auto* item = new CZELResItem;
    if (!item->LoadResFile(argv[2], RESTYPE_ICON)) {
        std::printf("cannot read %s\n", argv[2]);
        delete item;
        return 1;
    }
    item->SetName("Added by the host");
    item->SetKeyword("installed");
    library.AddResource(item);
    std::printf("added 0x%08X\n", static_cast<unsigned>(item->GetID()));
    // The file's own bytes, read apart from the item, to compare with what
    // comes back.
    CZELResItem original;
    original.LoadResFile(argv[2], RESTYPE_ICON);

    if (!Transfer(argv[3], library, true))
        return 1;
    CZELKestrum back;
    if (!Transfer(argv[3], back, false))
        return 1;
    CZELResItem* added = back.GetResItem(item->GetID());
    const char* fault = nullptr;
    if (!SameBytes(*item->GetData(), *original.GetData()))
        fault = "the added item does not hold the file's bytes";
    else if (back.GetResList()->GetCount() != loaded + 1)
        fault = "the saved library does not hold one item more";
    else if (!SameItems(library, back))
        fault = "an item did not come back as it was saved";
    else if (!added || !SameBytes(*added->GetData(), *original.GetData()))
        fault = "the added item did not come back with the file's bytes";
    List(back);
    if (fault) {
        std::printf("FAIL: %s\n", fault);
        return 1;
    }
    std::printf("read back %d items, each as it was saved\n", static_cast<int>(loaded + 1));
    return 0;
}
