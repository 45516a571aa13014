#include "afx/core/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CReplaceFile, CFile)

namespace {

// The folder that holds path.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the link at path, described by link, may be followed. In a sticky
// folder that anyone may write (as /tmp) any user can leave a link under a
// name another is about to write, to steer that write to a file of their
// choosing; such a link is followed only when it is this user's own or the
// folder owner's, the rule by which the system keeps a plain open from
// following it.
bool MayFollow(const std::string& path, const struct stat& link)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat folder;
    if (::stat(FolderOf(path).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || folder.st_uid == link.st_uid;
}

// Follows symbolic links from path to the name of the file they end at,
// which need not exist yet. 0, or the errno that stopped it (EACCES for a
// link that MayFollow refuses).
int ResolveLinks(std::string& path)
{
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno; // made where the name points
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (hops == 40)
            return ELOOP;
        if (!MayFollow(path, st))
            return EACCES;
        char target[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0)
            return errno;
        if (n == 0 || static_cast<size_t>(n) == sizeof target)
            return ENAMETOOLONG;
        std::string next(target, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (next[0] != '/' && slash != std::string::npos)
            next = path.substr(0, slash + 1) + next;
        path = next;
    }
}

// A name no other file in the folder is likely to have: ".NAME.XXXXXX".
std::string TempName(const CString& base)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != sizeof random) {
        // No entropy to be had: the clock and a count still differ per try.
        static unsigned counter = 0;
        unsigned long long seed = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count()) ^ (++counter * 0x9E3779B97F4A7C15ull);
        for (unsigned char& r : random) {
            r = static_cast<unsigned char>(seed);
            seed >>= 8;
        }
    }
    std::string name = "." + std::string(base.GetString()) + ".";
    for (unsigned char r : random)
        name += kChars[r % (sizeof kChars - 1)];
    return name;
}

// Takes the exclusive lock on fd, trying for up to waitMs milliseconds.
// 0, or the errno of the last try (EWOULDBLOCK while others hold it).
int LockExclusive(int fd, UINT waitMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            return errno;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

// The version being replaced, read under the replacement's name.
class OldVersion : public CFile {
public:
    OldVersion(int fd, const CString& name) : CFile(fd) { m_strFileName = name; }
};

} // namespace

CReplaceFile::CReplaceFile() = default;

CReplaceFile::~CReplaceFile()
{
    Abort();
}

BOOL CReplaceFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (IsOpen())
        Abort();
    m_strFileName = lpszFileName ? lpszFileName : "";
    auto fail = [&](int err) {
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(err);
            pError->m_lOsError = err;
            pError->m_strFileName = m_strFileName;
        }
        Abort();
        return FALSE;
    };
    const UINT refused = modeNoTruncate | osNoFollow | osPrivate;
    if ((nOpenFlags & 3) == modeRead || (nOpenFlags & refused))
        return fail(EINVAL);
    if (m_strFileName.IsEmpty())
        return fail(ENOENT);

    std::string path = m_strFileName.GetString();
    if (int err = ResolveLinks(path))
        return fail(err);
    size_t slash = path.rfind('/');
    std::string dir = FolderOf(path);
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (base.empty() || base == "." || base == "..")
        return fail(EISDIR);
    m_strBase = base.c_str();

    // The folder stays open so that every step names the same folder; one
    // that may not be listed can still be written, but not flushed.
    m_nDir = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_bDirSyncable = m_nDir >= 0;
    if (m_nDir < 0 && errno == EACCES)
        m_nDir = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_nDir < 0)
        return fail(errno);

    // Lock the old version, then make sure the name still leads to it: a
    // replacement that finished while this one waited has put another file
    // there, and that one is the version to replace.
    struct stat old = {};
    for (int attempt = 0; m_nOld == hFileNull; ++attempt) {
        // Non-blocking, so that a FIFO put in the file's place cannot hold
        // the open up.
        int fd = ::openat(m_nDir, base.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(m_nDir, base.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT && (nOpenFlags & modeCreate))
                break;
            return fail(errno == ENXIO ? EINVAL : errno);
        }
        if (::fstat(fd, &old) != 0 || !S_ISREG(old.st_mode)) {
            int err = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
            ::close(fd);
            return fail(err);
        }
        // A file nobody may write is write-protected on purpose; root would
        // be let through by the permission check alone.
        if ((old.st_mode & 0222) == 0 ||
            ::faccessat(m_nDir, base.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
            ::close(fd);
            return fail(EACCES);
        }
        if (int err = LockExclusive(fd, m_nLockWaitMs)) {
            ::close(fd);
            return fail(err);
        }
        struct stat now;
        if (::fstatat(m_nDir, base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == old.st_dev &&
            now.st_ino == old.st_ino) {
            m_nOld = fd;
            break;
        }
        ::close(fd);
        if (attempt == 100)
            return fail(EWOULDBLOCK);
    }

    // The new version: unnamed where the file system allows, which needs
    // /proc to be given a name at Close.
    const bool hasOld = m_nOld != hFileNull;
    const mode_t createMode = hasOld ? 0600 : 0666; // the old one's mode follows below
    int fd = -1;
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::openat(m_nDir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fail(errno);
    }
    for (int attempt = 0; fd < 0; ++attempt) {
        std::string name = TempName(m_strBase);
        fd = ::openat(m_nDir, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd >= 0)
            m_strTempName = name.c_str();
        else if (errno != EEXIST || attempt == 100)
            return fail(errno);
    }
    m_hFile = fd;
    m_bCloseOnDelete = TRUE;

    if (hasOld) {
        struct stat made;
        if (::fstat(fd, &made) != 0)
            return fail(errno);
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            return fail(errno);
        // After the owner: a change of owner clears the set-ID bits.
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return fail(errno);
        m_pOld = std::make_unique<OldVersion>(m_nOld, m_strFileName);
    }
    return TRUE;
}

void CReplaceFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    if (int err = Commit()) {
        CString name = m_strFileName;
        Abort();
        AfxThrowFileException(CFileException::OsErrorToException(err), err, name);
    }
    // The new version is in place and its bytes are on the disk; flushing
    // the folder makes the rename survive a crash as well. Should that fail
    // the replacement has still happened, so it is not reported as failed.
    if (m_bDirSyncable)
        ::fsync(m_nDir);
    Release();
}

int CReplaceFile::Commit()
{
    if (::fsync(m_hFile) != 0 && errno != EINVAL)
        return errno;
    const bool hasOld = m_nOld != hFileNull;
    if (m_strTempName.IsEmpty()) {
        // Unnamed until now: a new file takes its name in one step, which
        // fails if the name was taken meanwhile. A link cannot replace a
        // file, so a version that replaces one gets a name of its own first.
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", m_hFile);
        if (!hasOld)
            return ::linkat(AT_FDCWD, proc, m_nDir, m_strBase, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        for (int attempt = 0; m_strTempName.IsEmpty(); ++attempt) {
            std::string name = TempName(m_strBase);
            if (::linkat(AT_FDCWD, proc, m_nDir, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                m_strTempName = name.c_str();
            else if (errno != EEXIST || attempt == 100)
                return errno;
        }
    }
    if (hasOld) {
        if (::renameat(m_nDir, m_strTempName, m_nDir, m_strBase) != 0)
            return errno;
    } else if (::renameat2(m_nDir, m_strTempName, m_nDir, m_strBase, RENAME_NOREPLACE) != 0) {
        // Where the file system cannot rename without replacing, a link
        // refuses an existing name just the same.
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        if (::linkat(m_nDir, m_strTempName, m_nDir, m_strBase, 0) != 0)
            return errno;
        ::unlinkat(m_nDir, m_strTempName, 0);
    }
    m_strTempName.Empty();
    return 0;
}

void CReplaceFile::Abort()
{
    if (!m_strTempName.IsEmpty() && m_nDir != hFileNull)
        ::unlinkat(m_nDir, m_strTempName, 0);
    Release();
}

void CReplaceFile::Release() noexcept
{
    if (m_hFile != hFileNull)
        ::close(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_pOld.reset();
    if (m_nOld != hFileNull)
        ::close(m_nOld); // and with it the lock
    m_nOld = hFileNull;
    if (m_nDir != hFileNull)
        ::close(m_nDir);
    m_nDir = hFileNull;
    m_bDirSyncable = false;
    m_strTempName.Empty();
}
