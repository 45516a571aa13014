/*
 * Keeps one process-wide module state holding the resource handle, the registered class list and
 * the list of linked extension libraries, plus a map from module handle to resource table. Classes
 * register by prepending to the class list. An extension library's raw entry sets the
 * application's list aside so that its own classes collect alone, and AfxInitExtensionModule takes
 * them and puts the application's list back. Lookups by class name or resource search the
 * application first and then the libraries, most recently linked first.
 */
#include "afx/core/module.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "afx/win32/module_handle.h"

namespace {

// Built on first use as a function-local static, so it already exists when classes register from
// static initializers; the resource handle starts out equal to the instance handle.
AFX_MODULE_STATE& AppState()
{
    static AFX_MODULE_STATE state = [] {
        AFX_MODULE_STATE s{};
        s.m_hCurrentInstanceHandle = GetModuleHandleA(nullptr);
        s.m_hCurrentResourceHandle = s.m_hCurrentInstanceHandle;
        return s;
    }();
    return state;
}

// The registered entries are kept by pointer, not copied, so the caller's array must stay valid
// until AfxUnregisterResources.
struct ResourceTable {
    const AFX_RESOURCE* entries;
    SIZE_T count;
};

using ResourceTableMap =
    std::map<HINSTANCE, ResourceTable, std::less<HINSTANCE>, CAfxAllocator<std::pair<const HINSTANCE, ResourceTable>>>;

ResourceTableMap& ResourceTables()
{
    static ResourceTableMap tables;
    return tables;
}

// A type given as an integer ID (IS_INTRESOURCE) compares by value, so it never equals a string
// type name; only two strings compare as text.
bool SameType(LPCSTR a, LPCSTR b)
{
    if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b))
        return a == b;
    return std::strcmp(a, b) == 0;
}

} // namespace

AFX_MODULE_STATE* AfxGetModuleState()
{
    return &AppState();
}

AFX_MODULE_STATE* AfxGetAppModuleState()
{
    return &AppState();
}

HINSTANCE AfxGetInstanceHandle()
{
    return AppState().m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle()
{
    return AppState().m_hCurrentResourceHandle;
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    AppState().m_hCurrentResourceHandle = hInstResource;
}

// Prepends, so the list runs newest first; the record is linked in place and must live as long as
// the state does.
void AfxClassInit(CRuntimeClass* pNewClass)
{
    AFX_MODULE_STATE& state = AppState();
    pNewClass->m_pNextClass = state.m_pClassListHead;
    state.m_pClassListHead = pNewClass;
}

// Saves the application's list and starts an empty one, so the classes registering next, by the
// load-time priorities, form the library's own list.
void AfxExtensionRawEntryAttach()
{
    AFX_MODULE_STATE& state = AppState();
    state.m_pClassInitSaved = state.m_pClassListHead;
    state.m_pClassListHead = nullptr;
}

// A null module returns FALSE and leaves both lists untouched. Only the first call for state
// records the collected classes. Every successful call restores the saved application list, so any
// classes collected since the raw entry drop off the head.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
    if (!hModule)
        return FALSE;
    AFX_MODULE_STATE& app = AppState();
    if (!state.bInitialized) {
        state.hModule = hModule;
        state.hResource = hModule;
        state.pFirstSharedClass = app.m_pClassListHead;
        state.pFirstSharedFactory = nullptr;
        state.bInitialized = TRUE;
    }
    app.m_pClassListHead = app.m_pClassInitSaved;
    app.m_pClassInitSaved = nullptr;
    return TRUE;
}

// Deletes every linked library of this module, or every library when bAll is set, then clears
// bInitialized so that a later init records classes again.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll)
{
    AFX_MODULE_STATE& app = AppState();
    // Deleting a library unlinks it, so walk from the head again each time.
    for (bool found = true; found;) {
        found = false;
        for (CDynLinkLibrary* dll = app.m_pLibraryListHead; dll; dll = dll->m_pNextDLL) {
            if (bAll || dll->m_hModule == state.hModule) {
                delete dll;
                found = true;
                break;
            }
        }
    }
    state.bInitialized = FALSE;
}

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CObject)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule),
      m_hResource(state.hResource),
      m_pClassListHead(state.pFirstSharedClass),
      m_bSystem(bSystem),
      m_pNextDLL(nullptr)
{
    // Linking at the head makes libraries constructed later be searched first by FromName and
    // AfxFindResourceHandle.
    AFX_MODULE_STATE& app = AppState();
    m_pNextDLL = app.m_pLibraryListHead;
    app.m_pLibraryListHead = this;
}

// A library that brings only resources: it has no class list and counts as non-system.
CDynLinkLibrary::CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource)
    : m_hModule(hModule), m_hResource(hResource), m_pClassListHead(nullptr), m_bSystem(FALSE), m_pNextDLL(nullptr)
{
    AFX_MODULE_STATE& app = AppState();
    m_pNextDLL = app.m_pLibraryListHead;
    app.m_pLibraryListHead = this;
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    AFX_MODULE_STATE& app = AppState();
    // Walking by pointer-to-link unlinks the head and an inner node the same way; a library not in
    // the list leaves the list unchanged.
    for (CDynLinkLibrary** link = &app.m_pLibraryListHead; *link; link = &(*link)->m_pNextDLL) {
        if (*link == this) {
            *link = m_pNextDLL;
            break;
        }
    }
}

// A null name gives null. Names compare exactly with strcmp, and the first match wins: the
// application's classes first, then each library's list in link order.
CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    auto search = [lpszClassName](CRuntimeClass* head) -> CRuntimeClass* {
        for (CRuntimeClass* c = head; c; c = c->m_pNextClass) {
            if (std::strcmp(c->m_lpszClassName, lpszClassName) == 0)
                return c;
        }
        return nullptr;
    };
    AFX_MODULE_STATE& app = AppState();
    if (CRuntimeClass* c = search(app.m_pClassListHead))
        return c;
    for (CDynLinkLibrary* dll = app.m_pLibraryListHead; dll; dll = dll->m_pNextDLL) {
        if (CRuntimeClass* c = search(dll->m_pClassListHead))
            return c;
    }
    return nullptr;
}

void AfxRegisterResources(HINSTANCE hModule, const AFX_RESOURCE* pResources, SIZE_T nCount)
{
    // Replaces any table already registered for the handle.
    ResourceTables()[hModule] = ResourceTable{pResources, nCount};
}

void AfxUnregisterResources(HINSTANCE hModule)
{
    // Erasing a handle that was never registered does nothing.
    ResourceTables().erase(hModule);
}

const AFX_RESOURCE* AfxFindResourceIn(HINSTANCE hModule, LPCSTR lpszType, UINT nID)
{
    auto& tables = ResourceTables();
    auto it = tables.find(hModule);
    if (it == tables.end())
        return nullptr;
    const ResourceTable& table = it->second;
    // Linear scan; the first entry matching both ID and type wins.
    for (SIZE_T i = 0; i < table.count; ++i) {
        const AFX_RESOURCE& r = table.entries[i];
        if (r.nID == nID && SameType(r.lpszType, lpszType))
            return &r;
    }
    return nullptr;
}

// Order: the current resource handle, then libraries not marked system, then system ones, each in
// link order and skipping a null resource handle. With no match it still returns the current
// handle, so AfxFindResource then yields null.
HINSTANCE AfxFindResourceHandle(UINT nID, LPCSTR lpszType)
{
    AFX_MODULE_STATE& app = AppState();
    if (AfxFindResourceIn(app.m_hCurrentResourceHandle, lpszType, nID))
        return app.m_hCurrentResourceHandle;
    for (CDynLinkLibrary* dll = app.m_pLibraryListHead; dll; dll = dll->m_pNextDLL) {
        if (!dll->m_bSystem && dll->m_hResource && AfxFindResourceIn(dll->m_hResource, lpszType, nID))
            return dll->m_hResource;
    }
    for (CDynLinkLibrary* dll = app.m_pLibraryListHead; dll; dll = dll->m_pNextDLL) {
        if (dll->m_bSystem && dll->m_hResource && AfxFindResourceIn(dll->m_hResource, lpszType, nID))
            return dll->m_hResource;
    }
    return app.m_hCurrentResourceHandle;
}

const AFX_RESOURCE* AfxFindResource(UINT nID, LPCSTR lpszType)
{
    return AfxFindResourceIn(AfxFindResourceHandle(nID, lpszType), lpszType, nID);
}

// The text is the registered pData itself, returned by pointer; null when no module has the ID.
LPCSTR AfxFindStringResource(UINT nID)
{
    const AFX_RESOURCE* r = AfxFindResource(nID, RT_STRING);
    return r ? static_cast<LPCSTR>(r->pData) : nullptr;
}
