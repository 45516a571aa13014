// The registry, read from a file store.
//
// Each root key has one file in the folder that the environment variable
// AFX_REGISTRY_DIR names: HKEY_LOCAL_MACHINE.reg, HKEY_CURRENT_USER.reg,
// HKEY_CLASSES_ROOT.reg, HKEY_USERS.reg. A file is in the REGEDIT4 text
// format that regedit exports and imports:
//
//     REGEDIT4
//
//     [HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Product]
//     @="the key's default value"
//     "Path"="C:\\Program Files\\Product"
//     "Flags"=dword:0000001f
//     "Blob"=hex:01,02,ff
//     "Other"=hex(2):25,00
//
//     [-HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Old]
//
// Strings take the escapes \\ and \" and are stored as REG_SZ with their
// terminating zero, as regedit stores them; hex lists may continue on the
// next line after a trailing backslash; "name"=- removes a value and
// [-path] removes a key with everything below it. Lines starting with ';'
// are comments. A section names a key, and so creates it and every key
// above it; a file holds the keys of its own root only (sections of other
// roots are passed over). Key and value names compare without regard to
// case, as the registry's do. A file without the REGEDIT4 header, one that
// is not a regular file or one above 16 MiB is no store; a line that does
// not parse is passed over.
//
// Without AFX_REGISTRY_DIR (or without a file for a root) the root is
// empty, except for what the platform provides: where no store names the
// web browser, HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion
// \App Paths\IEXPLORE.EXE has as its default value the path of the
// desktop's opener, xdg-open, found on PATH (the key is absent when there
// is none, or when a store removes it).
//
// The store is read when a key is opened: an open key holds its values as
// they were then. Nothing is ever written. Rights that would change the
// registry are granted only on keys of a store file that can be written
// (one with a write permission bit set and open to this process for
// writing); elsewhere asking for them fails with ERROR_ACCESS_DENIED.
#pragma once

#include "afx/win32/types.h"

typedef HKEY* PHKEY;
typedef DWORD REGSAM;

// The predefined root keys. They need no opening, and closing them does
// nothing.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

// Access rights.
#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define WRITE_DAC 0x00040000L
#define WRITE_OWNER 0x00080000L
#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_ALL 0x001F0000L
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define GENERIC_EXECUTE 0x20000000L
#define GENERIC_ALL 0x10000000L
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE)
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE)
#define KEY_EXECUTE (KEY_READ & ~SYNCHRONIZE)
#define KEY_ALL_ACCESS                                                                                          \
    ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS |     \
      KEY_NOTIFY | KEY_CREATE_LINK) &                                                                           \
     ~SYNCHRONIZE)

#define REG_OPTION_OPEN_LINK 0x00000008L

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// The results the registry functions give, the system's error numbers.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_MORE_DATA 234L

// Opens the key at lpSubKey below hKey (a root or an open key) with the
// rights asked for. A null or empty lpSubKey opens hKey's own key again.
// The path's parts are separated by single backslashes; an empty part (a
// leading, doubled or trailing backslash) gives ERROR_BAD_PATHNAME. A key
// that does not exist gives ERROR_FILE_NOT_FOUND. ulOptions is 0 or
// REG_OPTION_OPEN_LINK (there are no links, so it changes nothing). On
// failure *phkResult is null.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
#define RegOpenKeyEx RegOpenKeyExA

// Reads the value lpValueName (null or empty: the key's default value) of
// an open key (or a root). With lpData null only the size is given, in
// *lpcbData. Otherwise *lpcbData is the buffer's size on entry; when the
// data is larger, ERROR_MORE_DATA and the size needed. lpType, when given,
// receives the value's type. ERROR_FILE_NOT_FOUND for a value that does not
// exist; ERROR_ACCESS_DENIED on a key opened without KEY_QUERY_VALUE.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
#define RegQueryValueEx RegQueryValueExA

// Closes an open key; ERROR_INVALID_HANDLE for what is not one (closing a
// root succeeds and changes nothing).
LONG RegCloseKey(HKEY hKey);
