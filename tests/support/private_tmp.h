// Runs a piece of a test in a child process that has a mount namespace and a
// /tmp of its own, so that the test can plant what it likes in /tmp, or take
// /tmp away, without touching the real one.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

enum class PrivateTmp { Writable, ReadOnly };

// Runs body in a forked child over a fresh, empty tmpfs at /tmp (read-only
// when asked). body returns what went wrong, or "" when all went well; that
// text comes back here, or a note when the child died or hung for 60 s.
// Nothing when the system gives no private mount namespace (the caller then
// skips).
inline std::optional<std::string> RunWithPrivateTmp(const std::function<std::string()>& body,
                                                    PrivateTmp kind = PrivateTmp::Writable)
{
    constexpr int kNoNamespace = 77;
    int report[2];
    if (::pipe(report) != 0)
        return "no pipe to the child";
    const pid_t child = ::fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        ::close(report[0]);
        ::alarm(60);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/tmp", "tmpfs", kind == PrivateTmp::ReadOnly ? MS_RDONLY : 0, "mode=1777") != 0)
            ::_exit(kNoNamespace);
        std::string message;
        try {
            message = body();
        } catch (const std::exception& e) {
            message = std::string("exception: ") + e.what();
        } catch (...) {
            message = "exception";
        }
        for (std::size_t done = 0; done < message.size();) {
            const ssize_t n = ::write(report[1], message.data() + done, message.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return "lost the child";
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child died (status " + std::to_string(status) + ")" + (message.empty() ? "" : ": " + message);
    return message;
}
