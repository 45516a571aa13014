// The COM base interface and the GUID type.
#pragma once

#include <cstring>

#include "afx/win32/types.h"

// 4 + 2 + 2 + 8 bytes, so the struct has no padding, which lets equality compare raw memory.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// Compares all 16 bytes at once.
inline bool operator==(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}

// S_FALSE is a success code like S_OK: SUCCEEDED tests only the sign.
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_ABORT ((HRESULT)0x80004004)
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#define E_HANDLE ((HRESULT)0x80070006)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3)
// OLE Automation: variants, safe arrays and dispatch.
#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000A)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define DISP_E_ARRAYISLOCKED ((HRESULT)0x8002000D)

#define FACILITY_NULL 0
#define FACILITY_DISPATCH 2
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
#define FACILITY_CONTROL 10
// Severity goes in bit 31, the facility in bits 16 and up, and the code in the low bits. For
// example, MAKE_HRESULT(1, FACILITY_ITF, 0x200) gives 0x80040200.
#define MAKE_HRESULT(sev, fac, code) \
    ((HRESULT)(((unsigned long)(sev) << 31) | ((unsigned long)(fac) << 16) | ((unsigned long)(code))))
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
// Yields 13 bits, so bits 29 to 31 are dropped.
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
// A Win32 error code as an HRESULT of the Win32 facility.
#define HRESULT_FROM_WIN32(x) \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000)))

// Any non-negative value counts as success, so S_FALSE (1) succeeds.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

extern const IID IID_IUnknown;

// The identifier of an interface or class, which its header declares with
// AFX_DECLARE_UUIDOF.
template <class T>
struct AfxUuidTraits;

// Specializes the traits for one type. __uuidof on a type without this declaration fails to
// compile, because the primary template is never defined.
#define AFX_DECLARE_UUIDOF(type, guid)                       \
    template <>                                              \
    struct AfxUuidTraits<type> {                             \
        static const GUID& uuid() noexcept { return guid; } \
    }

// The identifier of a type, as in __uuidof(Connection).
#define __uuidof(type) (::AfxUuidTraits<type>::uuid())

// The destructor is protected and non-virtual, so an interface pointer cannot be deleted directly
// and lifetime goes through Release.
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;
};

AFX_DECLARE_UUIDOF(IUnknown, IID_IUnknown);
