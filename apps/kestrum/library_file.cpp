#include "apps/kestrum/library_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "afx/core/replace_file.h"
#include "apps/kestrum/cli.h"

namespace cli {

namespace {

std::string ExceptionText(CException* e)
{
    char text[512] = {};
    e->GetErrorMessage(text, sizeof text);
    return text;
}

// A file opened here, read under its own name so that errors name it.
class InputFile : public CFile {
public:
    InputFile(int fd, const std::string& name) : CFile(fd) { m_strFileName = name.c_str(); }
    ~InputFile() override { Abort(); }
};

// Loads the library record that must make up the whole file. kOk, or the
// code of the failure it reported.
int ReadLibrary(CFile& file, const std::string& path, CZELKestrum& lib)
{
    const std::string leftAlone = "; the file was left as it is";
    try {
        ULONGLONG length = file.GetLength();
        // A record starts with a zero word and a count, six bytes at least.
        // Any other start would load quietly as an empty library, and the
        // file, whatever it held, would then be written over with one.
        BYTE head[4] = {};
        if (length < 6 || file.Read(head, sizeof head) != sizeof head || (head[0] | head[1] | head[2] | head[3]))
            return Fail(kFailed, path + ": not a library archive" + leftAlone);
        file.SeekToBegin();
        {
            CArchive ar(&file, CArchive::load);
            lib.Serialize(ar);
            ar.Close();
        }
        ULONGLONG consumed = file.GetPosition();
        if (consumed != length) {
            lib.Clear();
            return Fail(kFailed, path + ": not a library archive (" + std::to_string(length - consumed) +
                                     " bytes after the library record)" + leftAlone);
        }
        return kOk;
    } catch (CArchiveException* e) {
        std::string text = ExceptionText(e);
        e->Delete();
        lib.Clear();
        return Fail(kFailed, path + ": not a library archive, or a damaged one (" + text + ")" + leftAlone);
    } catch (CException* e) {
        std::string text = ExceptionText(e);
        e->Delete();
        lib.Clear();
        return Fail(kFailed, path + ": cannot read: " + text);
    }
}

} // namespace

int LoadLibraryFile(const std::string& path, CZELKestrum& lib)
{
    // Non-blocking: opening a pipe would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Fail(kFailed, path + ": no such library file");
        return Fail(kFailed, path + ": cannot read: " + std::strerror(errno));
    }
    InputFile file(fd, path);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return Fail(kFailed, path + ": cannot read: " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return RequireRegularFile(path);
    return ReadLibrary(file, path, lib);
}

int ChangeLibraryFile(const std::string& path, bool create, const std::function<int(CZELKestrum&)>& change)
{
    for (int attempt = 0;; ++attempt) {
        CReplaceFile file;
        file.SetLockWait(kLockWaitMs);
        CFileException error;
        if (!file.Open(path.c_str(), CFile::modeWrite | (create ? CFile::modeCreate : 0), &error)) {
            if (error.m_lOsError == ENOENT && !create)
                return Fail(kFailed, path + ": no such library file");
            return Fail(kFailed, path + ": " + WriteFailure(error));
        }
        CZELKestrum lib;
        CFile* old = file.GetOldFile();
        if (old) {
            if (int code = ReadLibrary(*old, path, lib))
                return code;
        }
        if (int code = change(lib))
            return code;
        try {
            CArchive ar(&file, CArchive::store);
            lib.Serialize(ar);
            ar.Close();
            file.Close();
            return kOk;
        } catch (CFileException* e) {
            // Another command made the library while this one made it too:
            // work on theirs, as if this one had waited for it.
            bool madeMeanwhile = !old && e->m_lOsError == EEXIST && attempt < 10;
            std::string message = path + ": " + WriteFailure(*e);
            e->Delete();
            if (!madeMeanwhile)
                return Fail(kFailed, message);
        } catch (CException* e) {
            std::string text = ExceptionText(e);
            e->Delete();
            return Fail(kFailed, path + ": cannot write: " + text);
        }
    }
}

} // namespace cli
