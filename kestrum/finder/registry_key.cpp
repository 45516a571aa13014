#include "kestrum/finder/registry_key.h"

#include <cstring>
#include <vector>

namespace {

// Query value, enumerate subkeys and notify: reading, and nothing else.
constexpr REGSAM kReadOnlyRights = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;

} // namespace

CRegistryKey::CRegistryKey(BOOL bLocalMachine, BOOL bReadOnly)
    : m_hKey(bLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER), m_bReadOnly(bReadOnly)
{
}

CRegistryKey::~CRegistryKey()
{
    CloseKey();
}

BOOL CRegistryKey::OpenKey(LPCSTR lpszSubKey)
{
    const HKEY hParent = m_hKey;
    CString strPath(lpszSubKey);
    const int nLength = strPath.GetLength();
    if (nLength > 0 && strPath[nLength - 1] == '\\')
        strPath = strPath.Left(nLength - 1);
    if (RegOpenKeyExA(hParent, strPath, 0, m_bReadOnly ? kReadOnlyRights : KEY_ALL_ACCESS, &m_hKey) !=
        ERROR_SUCCESS) {
        m_hKey = hParent;
        return FALSE;
    }
    // The new key stands on its own; the one it replaces would otherwise
    // stay open for the life of the process.
    RegCloseKey(hParent);
    return TRUE;
}

BOOL CRegistryKey::ReadString(LPCSTR lpszValueName, CString& strValue)
{
    strValue.Empty();
    DWORD dwSize = 0;
    if (RegQueryValueExA(m_hKey, lpszValueName, nullptr, nullptr, nullptr, &dwSize) != ERROR_SUCCESS)
        return FALSE;
    if (dwSize == 0)
        return TRUE;
    // One byte more than the data, so that text without its zero ends.
    std::vector<BYTE> buffer(static_cast<std::size_t>(dwSize) + 1, 0);
    if (RegQueryValueExA(m_hKey, lpszValueName, nullptr, nullptr, buffer.data(), &dwSize) != ERROR_SUCCESS)
        return FALSE;
    const char* pText = reinterpret_cast<const char*>(buffer.data());
    strValue = CString(pText, static_cast<int>(::strnlen(pText, dwSize)));
    return TRUE;
}

void CRegistryKey::CloseKey()
{
    if (m_hKey) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
}
