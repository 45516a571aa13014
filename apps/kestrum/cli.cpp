/*
 * Helpers shared by the kestrum commands: splitting a command's words into positionals, value
 * options and flags, mapping type names and file extensions to resource type codes, reading and
 * printing IDs, and turning OS errors into user-facing messages. Output goes through CReplaceFile
 * in pieces, and any failure becomes a message. Path checks guard every read and write: only
 * regular files are read, and an output that is the input is refused. ReadResource puts these
 * checks before a load that retries while another process holds the file. Fail prints and returns
 * its code, so callers chain checks as "if (int code = ...) return code;".
 */
#include "apps/kestrum/cli.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "afx/core/replace_file.h"
#include "kestrum/model/res_item_limits.h"

namespace cli {

namespace {

// One row of the type table: the name used on the command line, its type code, and its usual
// extensions in lower case with the dot.
struct TypeEntry {
    const char* name;
    DWORD code;
    std::vector<const char*> extensions;
};

const std::vector<TypeEntry>& Types()
{
    // Built once on first use. TypeName and TypeFromExtension return the first row that matches,
    // so row order decides ties.
    static const std::vector<TypeEntry> types = {
        {"image", RESTYPE_IMAGE, {".jpg", ".jpeg", ".bmp"}},
        {"icon", RESTYPE_ICON, {".ico"}},
        {"gif", RESTYPE_GIF, {".gif"}},
        {"video", RESTYPE_VIDEO, {".avi", ".mpg", ".mpeg", ".dat", ".wmv", ".wav", ".mp4"}},
        {"cursor", RESTYPE_CURSOR, {".cur", ".ani"}},
        {"html", RESTYPE_HTML, {".mht", ".mhtml"}},
        {"flash", RESTYPE_FLASH, {".swf"}},
    };
    return types;
}

} // namespace

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "kestrum: %s\n", message.c_str());
    return code;
}

std::optional<std::string> Arguments::Option(const std::string& name) const
{
    // A repeated option yields its first value: "--type icon --type gif" gives "icon".
    for (const auto& [key, value] : options) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

bool Arguments::Flag(const std::string& name) const
{
    return std::find(flags.begin(), flags.end(), name) != flags.end();
}

std::optional<Arguments> Parse(const std::vector<std::string>& words, const std::vector<std::string>& valueOptions,
                               const std::vector<std::string>& flagOptions, std::string* error)
{
    Arguments args;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Needs more than two characters, so a lone "--" and any single-dash word fall through to
        // the positionals.
        if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
            std::string name = w.substr(2);
            if (std::find(flagOptions.begin(), flagOptions.end(), name) != flagOptions.end()) {
                args.flags.push_back(name);
            } else if (std::find(valueOptions.begin(), valueOptions.end(), name) != valueOptions.end()) {
                // A value option that is the last word is an error rather than an empty value.
                if (i + 1 >= words.size()) {
                    *error = "option --" + name + " needs a value";
                    return std::nullopt;
                }
                // The next word is taken as the value even when it starts with "--": "--name
                // --type" sets name to "--type".
                args.options.emplace_back(name, words[++i]);
            } else {
                *error = "unknown option " + w;
                return std::nullopt;
            }
        } else {
            args.positional.push_back(w);
        }
    }
    return args;
}

std::optional<DWORD> TypeFromName(const std::string& name)
{
    for (const TypeEntry& t : Types()) {
        if (name == t.name)
            return t.code;
    }
    return std::nullopt;
}

std::string TypeName(DWORD type)
{
    for (const TypeEntry& t : Types()) {
        if (t.code == type)
            return t.name;
    }
    // A code with no row still prints, e.g. 42 gives "type 42".
    return "type " + std::to_string(type);
}

std::optional<DWORD> TypeFromExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder name, so "a.d/readme" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    std::string ext = path.substr(dot);
    // Lower-cased first, so "PIC.ICO" matches ".ico".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const TypeEntry& t : Types()) {
        for (const char* e : t.extensions) {
            if (ext == e)
                return t.code;
        }
    }
    return std::nullopt;
}

std::optional<DWORD> ParseId(const std::string& text)
{
    // Decimal, or hexadecimal after 0x; a leading 0 is no octal marker.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
    // Checking every character first rejects what strtoull would otherwise accept, such as a sign
    // or spaces ("-1" would wrap around). "0x" alone is not hex, because its size is 2, and then
    // it fails the decimal check.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [hex](unsigned char c) {
            return hex ? std::isxdigit(c) : std::isdigit(c);
        }))
        return std::nullopt;
    errno = 0;
    unsigned long long v = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    // Overflow sets errno, and anything wider than 32 bits is refused: "0x100000000" reads as
    // 4294967296, which is above the limit.
    if (errno || v > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<DWORD>(v);
}

std::string FormatId(DWORD id)
{
    // Local IDs show in hexadecimal, database IDs in decimal, as in the editors.
    char buf[16];
    // With the top bit set, 0x80000001 prints as "0x80000001". With it clear, the cast to int
    // keeps the value, so 42 prints as "42".
    if (id & 0x80000000u)
        std::snprintf(buf, sizeof buf, "0x%X", id);
    else
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(id));
    return buf;
}

std::string WriteFailure(const CFileException& error)
{
    // m_lOsError carries the errno of the failed open, write or close, which selects the message.
    switch (error.m_lOsError) {
    case EACCES:
        return "cannot write: the file or its folder is read-only, or it is a link that another user left in a "
               "shared folder";
    case EROFS:
        return "cannot write: the file or its folder is read-only";
    case EWOULDBLOCK:
        return "cannot write: another program is using the file; try again later";
    case EPERM:
        return "cannot write: it belongs to another user, and a new version would not keep that owner";
    case EISDIR:
        return "cannot write: it is a folder";
    case EINVAL:
        return "cannot write: it is not a regular file";
    case ENOENT:
    case ENOTDIR:
        return "cannot write: no such folder";
    case EEXIST:
        return "cannot write: another program made the file meanwhile; it was left as it is";
    case ENOSPC:
    case EDQUOT:
        return "cannot write: the disk is full";
    default:
        return std::string("cannot write: ") + std::strerror(static_cast<int>(error.m_lOsError));
    }
}

int WriteOutput(const std::string& out, const void* data, size_t size)
{
    CReplaceFile file;
    CFileException error;
    if (!file.Open(out.c_str(), CFile::modeCreate | CFile::modeWrite, &error))
        return Fail(kFailed, out + ": " + WriteFailure(error));
    try {
        const char* bytes = static_cast<const char*>(data);
        for (size_t done = 0; done < size;) {
            // Write takes a UINT, so bytes go out in pieces of at most 1 GiB: 3 GiB is three
            // writes of 1 GiB.
            UINT piece = static_cast<UINT>(std::min<size_t>(size - done, 1u << 30));
            file.Write(bytes + done, piece);
            done += piece;
        }
        // Close sits inside the try, so a failure while closing is reported like a failed write.
        file.Close();
    } catch (CFileException* e) {
        std::string message = out + ": " + WriteFailure(*e);
        // The exception is heap-allocated and freed by Delete, so the message is built from it
        // beforehand.
        e->Delete();
        return Fail(kFailed, message);
    }
    return kOk;
}

int SaveItemAs(CZELResItem& item, const std::string& out)
{
    return WriteOutput(out, item.GetData()->GetData(), item.GetDataSize());
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    // Matches on device and inode. If either name cannot be stat'ed the result is false, so an
    // output file that does not exist yet never counts as the input.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int RefuseOutputOnInput(const std::string& out, const std::string& input, const char* what)
{
    if (SameFile(out, input))
        return Fail(kUsage, out + ": this is " + what + " " + input + "; name another file to write to");
    return kOk;
}

int RequireRegularFile(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return Fail(kFailed, path + ": " + (errno == ENOENT ? "no such file" : std::strerror(errno)));
    if (S_ISDIR(st.st_mode))
        return Fail(kFailed, path + ": is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        return Fail(kFailed, path + ": not a regular file (a pipe or a device is not read)");
    return kOk;
}

namespace {

// True while another program holds the file open exclusively, as reading a
// resource file does.
bool InUse(const std::string& path)
{
    // O_NONBLOCK keeps an open of a named pipe from waiting for a writer. A file that cannot be
    // opened counts as not in use.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared non-blocking lock fails with EWOULDBLOCK only while someone holds an exclusive
    // lock. Any other error counts as not busy.
    bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

} // namespace

int ReadResource(const std::string& path, DWORD type, const std::string& store, const char* what, CZELResItem& item)
{
    if (int code = RequireRegularFile(path))
        return code;
    // An item's record carries its length in 31 bits; the item itself would
    // refuse the bytes, which would read as a file it cannot read.
    struct stat st;
    // If this second stat fails, the size check is skipped and the load below reports the problem.
    if (::stat(path.c_str(), &st) == 0 && st.st_size > kMaxResItemDataSize)
        return Fail(kFailed, path + ": too large to add (" + std::to_string(st.st_size) +
                                 " bytes; a resource holds less than 2 GiB)");
    // Refuses adding the store to itself, under any name that leads to it.
    if (SameFile(path, store))
        return Fail(kUsage, path + ": this is " + what + " " + store + " itself; name another file to add");
    // Another command may be reading the same file at this moment; it lets
    // go soon. It may also let go between a failed load and the look at
    // whether anyone holds the file, so the file counts as unreadable only
    // when a load fails twice with no one holding it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
    bool failedUnheld = false;
    // Trace: a failed load with the file unheld sets failedUnheld and retries at once without
    // sleeping. A second unheld failure then ends with "cannot read". A failure while the file is
    // held clears the flag and sleeps 5 ms, until the kLockWaitMs deadline passes.
    while (!item.LoadResFile(CString(path), type)) {
        bool held = InUse(path);
        if (!held && failedUnheld)
            return Fail(kFailed, path + ": cannot read the resource file");
        failedUnheld = !held;
        if (std::chrono::steady_clock::now() >= deadline)
            return Fail(kFailed, path + ": another program is using the file; try again later");
        if (held)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return kOk;
}

std::string Printable(const std::string& text)
{
    std::string shown = text;
    for (char& c : shown) {
        // Bytes below 0x20 and DEL become '?'. Bytes from 0x80 up are kept, so UTF-8 text still
        // prints.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return shown;
}

} // namespace cli
