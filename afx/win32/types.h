// The Windows base types, with the widths the Windows ABI gives them.
// LONG and ULONG are 32 bits here too: archives and database values rely on it.
#pragma once

#include <cstddef>
#include <cstdint>

// BOOL is an int rather than bool, matching TRUE and FALSE below, and a condition treats any
// nonzero value as true.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef std::uint32_t DWORD;
typedef unsigned int UINT;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
// TCHAR is char, so the T-string types below are the narrow ones: LPTSTR is the same type as
// LPSTR.
typedef char TCHAR;
typedef unsigned char UCHAR;
// WCHAR is char16_t, so wide text is in 16-bit units whatever width wchar_t has on the platform.
typedef char16_t WCHAR;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef std::size_t SIZE_T;
typedef std::int32_t HRESULT;
typedef std::int32_t SCODE;
typedef float FLOAT;
typedef double DOUBLE;
typedef void VOID;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

// Each handle type is a pointer to its own empty struct, so the compiler refuses an HDC where an
// HWND is wanted; only HANDLE stays a plain void pointer.
#define DECLARE_AFX_HANDLE(name) \
    struct name##__ { int unused; }; \
    typedef struct name##__* name

DECLARE_AFX_HANDLE(HINSTANCE);
// HMODULE is HINSTANCE itself, and HCURSOR below is HICON itself, so an icon and a cursor handle
// mix freely.
typedef HINSTANCE HMODULE;
DECLARE_AFX_HANDLE(HICON);
typedef HICON HCURSOR;
DECLARE_AFX_HANDLE(HWND);
DECLARE_AFX_HANDLE(HDC);
DECLARE_AFX_HANDLE(HBITMAP);
DECLARE_AFX_HANDLE(HMENU);
DECLARE_AFX_HANDLE(HKEY);
DECLARE_AFX_HANDLE(HGLOBAL);
DECLARE_AFX_HANDLE(HRSRC);
typedef void* HANDLE;

#define TRUE 1
#define FALSE 0
#ifndef NULL
#define NULL nullptr
#endif

#define MAX_PATH 260

#define WINAPI
#define CALLBACK
#define PASCAL
#define AFXAPI
#define AFX_CDECL
#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT

// The argument is cast to DWORD_PTR before masking, so pointer-sized and negative values work too:
// HIWORD(0x12345678) is 0x1234 and LOWORD is 0x5678.
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// a becomes the low word and b the high word: MAKELONG(0x5678, 0x1234) is 0x12345678.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// A number is carried as a pointer value below 0x10000; IS_INTRESOURCE is true exactly when no bit
// above the low 16 is set, e.g. for MAKEINTRESOURCE(101).
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

// HIMETRIC units (hundredths of a millimetre) in an inch: the unit of OLE
// picture sizes and of device-context conversions.
#define HIMETRIC_PER_INCH 2540
