// Other processes for tests: a body runs in a forked child, optionally as an
// unprivileged user, and its result is the child's exit status; a pipe tells
// the other side that a step is done; the test program runs again with a
// setting that a process reads only at its start.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "afx/ole/com_error.h"

namespace testchild {

// Exit statuses of a child that did not get to give its own result.
constexpr int kComError = 2;
constexpr int kOtherException = 3;
constexpr int kCannotDropPrivileges = 6;

// An account a child can take on to act as a user without privileges.
struct Account {
    uid_t uid;
    gid_t gid;
    std::string name;
};

namespace detail {

[[noreturn]] inline void RunAndExit(const std::function<int()>& body)
{
    int code = kOtherException;
    try {
        code = body();
    } catch (_com_error& e) {
        std::fprintf(stderr, "child %d: COM error %08x: %s\n", static_cast<int>(getpid()),
                     static_cast<unsigned>(e.Error()), static_cast<const char*>(e.Description()));
        code = kComError;
    } catch (...) {
    }
    // No exit handlers: they belong to the parent's objects.
    _exit(code);
}

} // namespace detail

// Runs body in a child process whose exit status is body's result.
inline pid_t RunChild(const std::function<int()>& body)
{
    pid_t pid = fork();
    if (pid == 0)
        detail::RunAndExit(body);
    return pid;
}

// Runs body in a child process that first becomes the account's user, with
// its group and no others.
inline pid_t RunChildAs(const Account& account, const std::function<int()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        gid_t group = account.gid;
        if (setgroups(1, &group) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0 ||
            geteuid() != account.uid)
            _exit(kCannotDropPrivileges);
        detail::RunAndExit(body);
    }
    return pid;
}

// Runs this test program again in a child process with one more environment
// variable, running only the tests that filter names (disabled ones too: a
// test meant only for such a child is named DISABLED_ so that the normal
// run passes it by). For settings that a process reads once, at its start.
inline pid_t RunThisProgramWith(const std::string& filter, const char* variable, const char* value)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv(variable, value, 1);
        std::string filterArgument = "--gtest_filter=" + filter;
        char program[] = "/proc/self/exe";
        char alsoDisabled[] = "--gtest_also_run_disabled_tests";
        char* argv[] = {program, filterArgument.data(), alsoDisabled, nullptr};
        execv(program, argv);
        _exit(127);
    }
    return pid;
}

// Writes all of data to fd (a pipe between a child and its parent); false
// when the other side is gone.
inline bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The child's exit status, or 128 plus the signal that ended it.
inline int ExitCode(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// "nobody", when this process may become it; otherwise nothing, and why in
// *whyNot.
inline std::optional<Account> UnprivilegedAccount(std::string* whyNot)
{
    if (geteuid() != 0) {
        *whyNot = "the tests do not run as root, so they cannot act as another user";
        return std::nullopt;
    }
    const passwd* user = getpwnam("nobody");
    if (!user || user->pw_uid == 0) {
        *whyNot = "there is no unprivileged user 'nobody' here";
        return std::nullopt;
    }
    return Account{user->pw_uid, user->pw_gid, user->pw_name};
}

// One process tells another that a step is done. Each side closes the end
// it does not use right after the fork, so that a reader sees the end of
// the pipe when the writer is gone.
class StepSignal {
public:
    StepSignal()
    {
        if (pipe(m_fds) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~StepSignal()
    {
        CloseReading();
        CloseWriting();
    }
    StepSignal(const StepSignal&) = delete;
    StepSignal& operator=(const StepSignal&) = delete;

    bool Usable() const { return m_fds[0] >= 0; }
    void CloseReading() { Close(m_fds[0]); }
    void CloseWriting() { Close(m_fds[1]); }

    bool Send(char step = '.') { return write(m_fds[1], &step, 1) == 1; }
    // The next step sent, or nothing when the other side is gone.
    std::optional<char> Wait()
    {
        char step;
        if (read(m_fds[0], &step, 1) != 1)
            return std::nullopt;
        return step;
    }

private:
    static void Close(int& fd)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

    int m_fds[2];
};

} // namespace testchild
