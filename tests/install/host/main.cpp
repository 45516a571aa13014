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

int failures = 0;

void Check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++failures;
}

// Reads the library archive at the path; false, with the reason printed,
// when it cannot.
bool Load(const char* path, CZELKestrum& library)
{
    try {
        CFile file(path, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        library.Serialize(ar);
        ar.Close();
        return true;
    } catch (CException* e) {
        char reason[256] = "";
        e->GetErrorMessage(reason, sizeof reason);
        std::printf("cannot read %s: %s\n", path, reason);
        e->Delete();
        return false;
    }
}

bool Save(const char* path, CZELKestrum& library)
{
    try {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        library.Serialize(ar);
        ar.Close();
        file.Close();
        return true;
    } catch (CException* e) {
        char reason[256] = "";
        e->GetErrorMessage(reason, sizeof reason);
        std::printf("cannot write %s: %s\n", path, reason);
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
    if (!Load(argv[1], library))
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
    Check(original.LoadResFile(argv[2], RESTYPE_ICON) && SameBytes(*original.GetData(), *item->GetData()),
          "the added item holds the file's bytes");

    if (!Save(argv[3], library))
        return 1;
    CZELKestrum back;
    if (!Load(argv[3], back))
        return 1;
    Check(back.GetResList()->GetCount() == loaded + 1, "the saved library holds one item more");
    Check(SameItems(library, back), "every item came back whole");
    CZELResItem* added = back.GetResItem(item->GetID());
    Check(added && SameBytes(*added->GetData(), *original.GetData()), "the added item came back with the file's bytes");
    List(back);

    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
