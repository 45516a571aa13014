/*
 * Keeps COM class creation inside the process. Classes registered through RegisterComClass go into
 * one process-wide table guarded by a mutex, which CoCreateInstance searches by CLSID and
 * CLSIDFromProgID searches by name. CLSIDFromString parses the braced text form of a CLSID.
 * CoInitialize, CoInitializeEx and CoUninitialize do nothing, and the first two report success.
 */
#include "afx/ole/com_create.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct ComClass {
    CLSID clsid;
    std::string progId;
    afx::internal::CreateComObjectProc create;
};

struct ClassTable {
    std::mutex lock;
    std::vector<ComClass> classes;
};

ClassTable& Classes()
{
    // A function-local static is built on first use, so a registration made during another static
    // initialiser finds the table ready.
    static ClassTable table;
    return table;
}

bool SameProgId(const std::string& a, const std::string& b)
{
    // Compares names without regard to letter case; names of different lengths never match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads 2 * bytes hexadecimal digits at *p into value.
bool ReadHex(const char16_t*& p, int bytes, unsigned long long* value)
{
    *value = 0;
    // Each digit shifts the value left by four bits, so "1A" gives 0x1A = 26; p stops on the first
    // character that is not a hex digit.
    for (int i = 0; i < bytes * 2; ++i) {
        int d = HexDigit(*p);
        if (d < 0)
            return false;
        *value = (*value << 4) | static_cast<unsigned>(d);
        ++p;
    }
    return true;
}

bool Expect(const char16_t*& p, char16_t c)
{
    if (*p != c)
        return false;
    ++p;
    return true;
}

} // namespace

HRESULT CoInitialize(LPVOID)
{
    return S_OK;
}

HRESULT CoInitializeEx(LPVOID, DWORD)
{
    return S_OK;
}

void CoUninitialize() {}

void afx::internal::RegisterComClass(REFCLSID rclsid, const char* pszProgID, afx::internal::CreateComObjectProc create)
{
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> guard(table.lock);
    // A null ProgID is stored as empty, which CLSIDFromProgID never matches; a repeated CLSID is
    // kept as a separate entry.
    table.classes.push_back({rclsid, pszProgID ? pszProgID : "", create});
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Aggregation is refused outright.
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    afx::internal::CreateComObjectProc create = nullptr;
    {
        ClassTable& table = Classes();
        std::lock_guard<std::mutex> guard(table.lock);
        // The loop does not stop at a match, so for a CLSID registered more than once the last
        // registration wins.
        for (const ComClass& c : table.classes) {
            if (c.clsid == rclsid)
                create = c.create;
        }
    }
    if (!create)
        return REGDB_E_CLASSNOTREG;
    // The creator runs after the lock is released, so it may itself register or create classes.
    return create(riid, ppv);
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid)
{
    if (!lpsz || !pclsid)
        return E_INVALIDARG;
    const char16_t* p = lpsz;
    unsigned long long v;
    CLSID id{};
    // Expects exactly 8-4-4-4-12 hex digits in braces: "{12345678-9ABC-DEF0-1234-56789ABCDEF0}"
    // gives Data1 0x12345678, Data2 0x9ABC, Data3 0xDEF0 and Data4 the bytes 12 34 56 78 9A BC DE
    // F0.
    if (!Expect(p, u'{') || !ReadHex(p, 4, &v))
        return CO_E_CLASSSTRING;
    id.Data1 = static_cast<DWORD>(v);
    if (!Expect(p, u'-') || !ReadHex(p, 2, &v))
        return CO_E_CLASSSTRING;
    id.Data2 = static_cast<WORD>(v);
    if (!Expect(p, u'-') || !ReadHex(p, 2, &v))
        return CO_E_CLASSSTRING;
    id.Data3 = static_cast<WORD>(v);
    if (!Expect(p, u'-'))
        return CO_E_CLASSSTRING;
    for (int i = 0; i < 8; ++i) {
        // The dash falls after the first two Data4 bytes, splitting their 4 digits from the last
        // 12.
        if (i == 2 && !Expect(p, u'-'))
            return CO_E_CLASSSTRING;
        if (!ReadHex(p, 1, &v))
            return CO_E_CLASSSTRING;
        id.Data4[i] = static_cast<BYTE>(v);
    }
    // Anything after the closing brace rejects the string, and *pclsid is written only on success.
    if (!Expect(p, u'}') || *p != u'\0')
        return CO_E_CLASSSTRING;
    *pclsid = id;
    return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid)
{
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    // A leading brace means the name is itself a CLSID string.
    if (lpszProgID[0] == u'{')
        return CLSIDFromString(lpszProgID, lpclsid);
    std::string name;
    for (const char16_t* p = lpszProgID; *p; ++p) {
        // A name with any non-ASCII character is rejected, because the table holds narrow names.
        if (*p >= 0x80)
            return CO_E_CLASSSTRING;
        name += static_cast<char>(*p);
    }
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> guard(table.lock);
    for (const ComClass& c : table.classes) {
        // Unlike the CLSID search, the first matching name wins here.
        if (!c.progId.empty() && SameProgId(c.progId, name)) {
            *lpclsid = c.clsid;
            return S_OK;
        }
    }
    return CO_E_CLASSSTRING;
}
