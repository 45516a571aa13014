// CReplaceFile: the one way a file is replaced by a new version of itself.
//
// The new version is written to a file of its own in the target's folder;
// Close flushes it to the disk and renames it over the target in one step.
// A reader therefore sees the old version or the new one, never a mixture,
// and a failure, or a process killed half-way, leaves the old version as it
// was. Where the file system has unnamed files (O_TMPFILE) the new version
// has no name until it is complete, so a killed process leaves nothing
// behind; elsewhere it is a hidden ".NAME.XXXXXX" that Abort removes.
//
//     CReplaceFile file;
//     CFileException error;
//     if (!file.Open("doc.klib", CFile::modeCreate | CFile::modeWrite, &error))
//         ...;                        // nothing was changed
//     CArchive ar(&file, CArchive::store);
//     document.Serialize(ar);
//     ar.Close();
//     file.Close();                   // raises CFileException; the old stays
//
// What it promises besides:
// - A symbolic link is written through: the file it names gets the new
//   version and the link stays a link. A link that another user left in a
//   sticky folder open to all (as /tmp), where it could steer the write to
//   any file, is refused (EACCES) unless it is the folder owner's, as the
//   system refuses to follow it on a plain open.
// - The new version keeps the old one's mode and owner; Open fails (EPERM)
//   when the owner cannot be kept, rather than hand the file to another.
// - A file that may not be written (no write permission for this user, or
//   none for anybody, which is honoured even for root) is refused (EACCES),
//   and so is a target that is no regular file (EISDIR for a folder, EINVAL
//   for anything else): nothing is replaced that a plain write would not
//   have changed.
// - From Open to Close or Abort the old version is locked as an exclusive
//   CFile opener locks it, so framework openers and the replacement exclude
//   each other. Two replacements of one file follow each other: the second
//   waits for the first (up to SetLockWait), then finds the version the
//   first put in place, locks that and works on it.
// - A file that did not exist at Open is created only if it still does not
//   exist at Close: a file someone else made meanwhile is never replaced
//   (Close fails with EEXIST).
#pragma once

#include <memory>

#include "afx/core/file.h"

class CReplaceFile : public CFile {
    DECLARE_DYNAMIC(CReplaceFile)
public:
    CReplaceFile();
    // Drops a new version that was not closed.
    ~CReplaceFile() override;
    CReplaceFile(const CReplaceFile&) = delete;
    CReplaceFile& operator=(const CReplaceFile&) = delete;

    // How long Open waits for other openers of the old version to let go
    // before it fails with a sharing violation (EWOULDBLOCK). 0, the
    // default, does not wait.
    void SetLockWait(UINT nMilliseconds) { m_nLockWaitMs = nMilliseconds; }

    // Starts a new, empty version of lpszFileName. nOpenFlags take modeWrite
    // or modeReadWrite, and modeCreate to allow a file that does not exist
    // yet (without it a missing file fails as fileNotFound); the share mode
    // is always exclusive. modeNoTruncate and the os flags are refused
    // (EINVAL): a replacement starts empty. On failure nothing was changed.
    BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

    // The version being replaced, open for reading from its start, under the
    // lock until Close or Abort; null when there was none. It stays the
    // replacement's: do not close it.
    CFile* GetOldFile() { return m_pOld.get(); }

    // Flushes the new version to the disk and puts it in place of the old
    // one. Raises CFileException when that fails; the old version then stays
    // as it was and the new one is gone.
    void Close() override;
    // Drops the new version; the old one stays as it was.
    void Abort() override;

private:
    // Puts the new version in place: 0, or the errno of the step that failed.
    int Commit();
    void Release() noexcept;

    UINT m_nLockWaitMs = 0;
    int m_nDir = hFileNull;        // the folder that holds the target
    bool m_bDirSyncable = false;   // m_nDir can be flushed (opened for reading)
    CString m_strBase;             // the target's name in that folder
    CString m_strTempName;         // the new version's name there; empty while it has none
    int m_nOld = hFileNull;        // the old version, locked
    std::unique_ptr<CFile> m_pOld; // m_nOld for reading
};
