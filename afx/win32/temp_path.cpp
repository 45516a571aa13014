#include "afx/win32/temp_path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "afx/win32/debug_output.h"

namespace {

// A base directory taken from the environment: set, absolute, not empty.
const char* BaseFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

// The bases to look under, most preferred first.
std::vector<std::string> Bases()
{
    std::vector<std::string> bases;
    for (const char* base : {BaseFromEnvironment("XDG_RUNTIME_DIR"), BaseFromEnvironment("TMPDIR"), "/tmp"}) {
        if (!base)
            continue;
        std::string path(base);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path.back() != '/')
            path += '/';
        bases.push_back(std::move(path)); // ends in '/'
    }
    return bases;
}

std::string UserFolderName()
{
    return "afx-" + std::to_string(static_cast<unsigned long>(::geteuid()));
}

// Whether the folder at path is this user's alone: a real directory (not a
// link), owned by the effective user, open to no one else and fully open to
// its owner. A folder this process has just created gets its mode set first,
// since a umask may have taken the owner's own rights away.
bool IsPrivateFolder(const std::string& path, bool justCreated)
{
    // Checked through a descriptor opened without following a link, so what
    // is checked is what the path named, whatever is swapped in afterwards.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool usable = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (usable && justCreated && (st.st_mode & 07777) != 0700) {
        usable = ::fchmod(fd, 0700) == 0;
        st.st_mode = (st.st_mode & ~07777) | 0700;
    }
    usable = usable && (st.st_mode & 077) == 0 && (st.st_mode & 0700) == 0700;
    ::close(fd);
    return usable;
}

// The usual folder "afx-<uid>" under base, made when missing; empty when it
// is not private.
std::string UsualFolderUnder(const std::string& base)
{
    const std::string path = base + UserFolderName();
    const bool created = ::mkdir(path.c_str(), 0700) == 0;
    if (!created && errno != EEXIST)
        return {};
    return IsPrivateFolder(path, created) ? path + '/' : std::string();
}

// Where no usual folder can be ours (someone else made it first, or put a
// link or a folder open to others at its name), the process makes a folder
// of its own under a name nobody can guess beforehand, and keeps it for as
// long as it stays private. Making one is said once in the trace.
class FallbackFolder {
public:
    std::string Get(const std::vector<std::string>& bases)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_path.empty() && IsPrivateFolder(m_path, false))
            return m_path + '/';
        m_path.clear();
        for (const std::string& base : bases) {
            std::string pattern = base + UserFolderName() + "-XXXXXX";
            if (!::mkdtemp(pattern.data()))
                continue;
            if (!IsPrivateFolder(pattern, true)) {
                ::rmdir(pattern.c_str());
                continue;
            }
            m_path = pattern;
            Trace(bases);
            return m_path + '/';
        }
        return {};
    }

private:
    void Trace(const std::vector<std::string>& bases) const
    {
        std::string refused;
        for (const std::string& base : bases)
            refused += (refused.empty() ? "" : ", ") + base + UserFolderName();
        const std::string text = "GetTempPath: no private folder at " + refused + "; using " + m_path + " instead";
        OutputDebugStringA(text.c_str());
    }

    std::mutex m_mutex;
    std::string m_path; // without the trailing '/'
};

std::string TempFolder()
{
    const std::vector<std::string> bases = Bases();
    for (const std::string& base : bases) {
        std::string folder = UsualFolderUnder(base);
        if (!folder.empty())
            return folder;
    }
    // Never destroyed: a static destructor elsewhere may still ask for it.
    static FallbackFolder* fallback = new FallbackFolder;
    return fallback->Get(bases);
}

} // namespace

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    const std::string folder = TempFolder();
    if (folder.empty())
        return 0;
    const DWORD length = static_cast<DWORD>(folder.size());
    if (!lpBuffer || nBufferLength <= length)
        return length + 1;
    std::memcpy(lpBuffer, folder.c_str(), folder.size() + 1);
    return length;
}
