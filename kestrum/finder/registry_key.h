// CRegistryKey: one registry key, opened below a root, read as text.
#pragma once

#include "afx/afx.h"
#include "afx/win32/registry.h"

class CRegistryKey : public CObject {
public:
    // Starts at HKEY_LOCAL_MACHINE (bLocalMachine) or HKEY_CURRENT_USER;
    // bReadOnly opens keys with query rights only, otherwise with all
    // access.
    CRegistryKey(BOOL bLocalMachine, BOOL bReadOnly);
    ~CRegistryKey() override;
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opens the key at lpszSubKey below the current one, which it then
    // replaces (and is closed). One trailing backslash is dropped from the
    // path. On failure the current key stays.
    BOOL OpenKey(LPCSTR lpszSubKey);
    // The value's data as text, up to its first zero byte (whatever the
    // value's type); empty when the value is missing or empty. TRUE when the
    // value could be read, an empty one included.
    BOOL ReadString(LPCSTR lpszValueName, CString& strValue);
    // Closes the current key; nothing is open afterwards.
    void CloseKey();

protected:
    HKEY m_hKey;      // the root until a key is opened; null once closed
    BOOL m_bReadOnly; // open with query rights only
};
