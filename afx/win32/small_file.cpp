/*
 * Reads a whole regular file into memory in one bounded pass. The descriptor is opened without
 * blocking. fstat must then show a regular file of 1 to nMaxBytes bytes. The file is read until
 * that many bytes arrive, end of file comes, or an error occurs.
 */
#include "afx/win32/small_file_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace afx::internal {

std::optional<std::vector<BYTE>> ReadSmallRegularFile(const char* path, std::size_t nMaxBytes)
{
    // Opening does not block: a FIFO would wait for a writer.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::vector<BYTE>> result;
    struct stat st;
    // The checks apply to the opened descriptor, not to whatever the path names later. At most
    // st_size bytes are read, so a file that grows gives only its first bytes. With nMaxBytes
    // 4096, a 5000-byte file gives nothing.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::size_t>(st.st_size) <= nMaxBytes) {
        std::vector<BYTE> bytes(static_cast<std::size_t>(st.st_size));
        std::size_t filled = 0;
        bool failed = false;
        while (filled < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            filled += static_cast<std::size_t>(n);
        }
        // A file that shrank since fstat counts as what was read.
        bytes.resize(filled);
        // A read error discards everything, and a file that shrank to nothing also gives nothing.
        if (!failed && !bytes.empty())
            result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

} // namespace afx::internal
