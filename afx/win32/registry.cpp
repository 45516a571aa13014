// The registry functions over the REGEDIT4 file store: which file holds a
// root, what the platform provides where no file says otherwise, and the
// handles of open keys.
#include "afx/win32/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "afx/win32/registry_p.h"
#include "afx/win32/shell_p.h"
#include "afx/win32/small_file_p.h"

namespace {

using afx::internal::RegistryKeyContent;
using afx::internal::RegistryValue;
using Values = std::map<std::string, RegistryValue>;

// A store file larger than this is no honest one.
constexpr std::size_t kMaxStoreBytes = 16u << 20;

// The root a predefined handle stands for, by its name in the store; null
// for any other handle.
const char* RootName(HKEY hKey)
{
    if (hKey == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    if (hKey == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (hKey == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    if (hKey == HKEY_USERS)
        return "HKEY_USERS";
    return nullptr;
}

// The file that holds a root's keys; empty when no store is set.
std::string StorePath(const char* rootName)
{
    const char* folder = std::getenv("AFX_REGISTRY_DIR");
    if (!folder || !*folder)
        return {};
    std::string path(folder);
    if (path.back() != '/')
        path += '/';
    return path + rootName + ".reg";
}

std::string_view AsText(const std::optional<std::vector<BYTE>>& bytes)
{
    if (!bytes)
        return {};
    return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// A file the store's owner meant to be changed: one with a write bit set,
// which this process may write.
bool StoreIsWritable(const std::string& storePath)
{
    struct stat st;
    return !storePath.empty() && ::stat(storePath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(storePath.c_str(), W_OK) == 0;
}

// What the platform has where no store names it: the web browser, which
// is the desktop's opener.
constexpr const char* kBrowserRoot = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kBrowserKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

std::optional<Values> PlatformKey(const char* rootName, std::string_view path, std::string_view storeText)
{
    using namespace afx::internal;
    if (std::strcmp(rootName, kBrowserRoot) != 0)
        return std::nullopt;
    const bool isBrowserKey = RegistryNamesEqual(path, kBrowserKey);
    if (!isBrowserKey && !RegistryKeyIsBelow(kBrowserKey, path))
        return std::nullopt;
    // A store that removed the browser's key (or a key above it) has the
    // last word; one that names it has been asked already.
    if (!isBrowserKey && ReadRegistryKey(storeText, rootName, kBrowserKey).state == RegistryKeyContent::Removed)
        return std::nullopt;
    const std::string opener = FindProgramOnPath("xdg-open");
    if (opener.empty())
        return std::nullopt;
    Values values;
    if (isBrowserKey) {
        RegistryValue browser;
        browser.type = REG_SZ;
        browser.data.assign(opener.begin(), opener.end());
        browser.data.push_back(0);
        values.emplace("", std::move(browser));
    }
    return values;
}

// A key as it is now: its values, and whether a store file holds it.
struct FoundKey {
    Values values;
    bool stored = false;
};

std::optional<FoundKey> FindKey(const char* rootName, const std::string& path, const std::string& storePath)
{
    const std::optional<std::vector<BYTE>> file =
        storePath.empty() ? std::nullopt : afx::internal::ReadSmallRegularFile(storePath.c_str(), kMaxStoreBytes);
    const std::string_view text = AsText(file);
    RegistryKeyContent content = afx::internal::ReadRegistryKey(text, rootName, path);
    // A root is always there, with or without a store.
    if (content.state == RegistryKeyContent::Present || path.empty())
        return FoundKey{std::move(content.values), file.has_value()};
    if (content.state == RegistryKeyContent::Removed)
        return std::nullopt;
    std::optional<Values> platform = PlatformKey(rootName, path, text);
    if (!platform)
        return std::nullopt;
    return FoundKey{std::move(*platform), false};
}

// An open key: where it is, the rights it was opened with, and its values
// as they were when it was opened.
struct OpenKey {
    const char* rootName;
    std::string path;
    REGSAM rights;
    Values values;
};

// The rights that would change the registry.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

bool MayQuery(REGSAM rights)
{
    return (rights & (KEY_QUERY_VALUE | GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL)) != 0;
}

// The live handles. A handle is an OpenKey's address, followed only after
// it has been found here.
class OpenKeys {
public:
    HKEY Add(std::unique_ptr<OpenKey> key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        OpenKey* raw = key.get();
        m_keys.emplace(raw, std::move(key));
        return reinterpret_cast<HKEY>(raw);
    }

    // Calls use(key) with the open key of that handle, under the lock;
    // false when the handle is not live.
    template <typename Use>
    bool With(HKEY hKey, Use use)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_keys.find(reinterpret_cast<OpenKey*>(hKey));
        if (it == m_keys.end())
            return false;
        use(*it->second);
        return true;
    }

    bool Remove(HKEY hKey)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_keys.erase(reinterpret_cast<OpenKey*>(hKey)) != 0;
    }

    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_keys.size();
    }

private:
    std::mutex m_mutex;
    std::unordered_map<const OpenKey*, std::unique_ptr<OpenKey>> m_keys;
};

OpenKeys& LiveKeys()
{
    static OpenKeys keys;
    return keys;
}

// Where a handle is: a root, or a live open key.
struct Location {
    const char* rootName = nullptr;
    std::string path;
};

std::optional<Location> Locate(HKEY hKey)
{
    if (const char* root = RootName(hKey))
        return Location{root, {}};
    Location location;
    if (!LiveKeys().With(hKey, [&](const OpenKey& key) { location = Location{key.rootName, key.path}; }))
        return std::nullopt;
    return location;
}

LONG CopyValue(const RegistryValue& value, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpType)
        *lpType = value.type;
    const DWORD size = static_cast<DWORD>(value.data.size());
    if (!lpData) {
        if (lpcbData)
            *lpcbData = size;
        return ERROR_SUCCESS;
    }
    if (*lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (size)
        std::memcpy(lpData, value.data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG QueryValue(const Values& values, LPCSTR lpValueName, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    auto it = values.find(afx::internal::RegistryNameKey(lpValueName ? lpValueName : ""));
    if (it == values.end())
        return ERROR_FILE_NOT_FOUND;
    return CopyValue(it->second, lpType, lpData, lpcbData);
}

} // namespace

std::size_t afx::internal::CountOpenRegistryKeys()
{
    return LiveKeys().Count();
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (ulOptions & ~static_cast<DWORD>(REG_OPTION_OPEN_LINK))
        return ERROR_INVALID_PARAMETER;
    std::optional<Location> parent = Locate(hKey);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    const std::string_view subKey = lpSubKey ? lpSubKey : "";
    if (!afx::internal::RegistryPathIsWellFormed(subKey))
        return ERROR_BAD_PATHNAME;

    std::string path = parent->path;
    if (!subKey.empty()) {
        if (!path.empty())
            path += '\\';
        path += subKey;
    }
    const std::string storePath = StorePath(parent->rootName);
    std::optional<FoundKey> found = FindKey(parent->rootName, path, storePath);
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    if ((samDesired & kWriteRights) && !(found->stored && StoreIsWritable(storePath)))
        return ERROR_ACCESS_DENIED;
    *phkResult = LiveKeys().Add(
        std::make_unique<OpenKey>(OpenKey{parent->rootName, std::move(path), samDesired, std::move(found->values)}));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData)
{
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    if (const char* root = RootName(hKey)) {
        // A root needs no opening, so its values are read now.
        std::optional<FoundKey> found = FindKey(root, {}, StorePath(root));
        return QueryValue(found->values, lpValueName, lpType, lpData, lpcbData);
    }
    LONG result = ERROR_INVALID_HANDLE;
    LiveKeys().With(hKey, [&](const OpenKey& key) {
        result = MayQuery(key.rights) ? QueryValue(key.values, lpValueName, lpType, lpData, lpcbData)
                                      : ERROR_ACCESS_DENIED;
    });
    return result;
}

LONG RegCloseKey(HKEY hKey)
{
    if (RootName(hKey))
        return ERROR_SUCCESS;
    return LiveKeys().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
