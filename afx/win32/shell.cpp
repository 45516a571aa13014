#include "afx/win32/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "afx/win32/shell_p.h"

extern char** environ;

namespace afx::internal {

std::string FindProgramOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos)
        return {};
    const std::string folders(path);
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string candidate = folder;
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace afx::internal

namespace {

HINSTANCE Result(INT_PTR value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

// What any value above 32 would say; Windows programs conventionally see 42.
constexpr INT_PTR kStarted = 42;

// Why the new process could not run the program, sent back through a pipe
// that closes unread when the program starts.
struct LaunchFailure {
    enum Stage : int { Fork, Directory, Exec } stage;
    int error;
};

INT_PTR ResultOf(const LaunchFailure& failure)
{
    if (failure.stage == LaunchFailure::Directory)
        return SE_ERR_PNF;
    switch (failure.error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return SE_ERR_FNF;
    case ENOEXEC:
    case ETXTBSY:
    case ELIBBAD:
        return SE_ERR_BADFORMAT;
    case EACCES:
    case EPERM:
    case EISDIR:
        return SE_ERR_ACCESSDENIED;
    default:
        return SE_ERR_OOM;
    }
}

// Only async-signal-safe calls from here on: the caller may have threads,
// and the new process has only a copy of the one that forked.
void Report(int fd, LaunchFailure::Stage stage, int error)
{
    const LaunchFailure failure{stage, error};
    ssize_t ignored = ::write(fd, &failure, sizeof failure);
    (void)ignored;
}

[[noreturn]] void RunProgram(int reportFd, const char* program, char* const* argv, const char* directory)
{
    if (directory && ::chdir(directory) != 0) {
        Report(reportFd, LaunchFailure::Directory, errno);
        ::_exit(127);
    }
    // The program starts as a program started from the desktop would:
    // no signals blocked or ignored, nothing to read, and none of the
    // caller's files (its database, its sockets) open.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &byDefault, nullptr);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0 && nothing != STDIN_FILENO)
        ::dup2(nothing, STDIN_FILENO);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(program, argv, environ);
    Report(reportFd, LaunchFailure::Exec, errno);
    ::_exit(127);
}

// Starts the program as a grandchild: the child in between ends at once and
// is reaped here, so the program belongs to init (or the session's reaper)
// and never becomes a zombie of the caller. Returns the failure the new
// process reported, if any.
bool Launch(const char* program, char* const* argv, const char* directory, LaunchFailure* pFailure)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        *pFailure = {LaunchFailure::Fork, errno};
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        *pFailure = {LaunchFailure::Fork, errno};
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            Report(report[1], LaunchFailure::Fork, errno);
        if (grandchild != 0)
            ::_exit(0);
        RunProgram(report[1], program, argv, directory);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe ends without a word when the program has started.
    ssize_t got;
    while ((got = ::read(report[0], pFailure, sizeof *pFailure)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return got != static_cast<ssize_t>(sizeof *pFailure);
}

// The program to run: lpFile itself when it holds a '/', made absolute so
// that the working directory does not change what it names; otherwise the
// name found on PATH.
std::string ProgramPath(const std::string& file)
{
    if (file.find('/') == std::string::npos)
        return afx::internal::FindProgramOnPath(file);
    if (file.front() == '/')
        return file;
    std::string here(PATH_MAX, '\0');
    if (!::getcwd(here.data(), here.size()))
        return {};
    here.resize(std::char_traits<char>::length(here.c_str()));
    return here + '/' + file;
}

} // namespace

HINSTANCE ShellExecuteA(HWND /*hwnd*/, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        int /*nShowCmd*/)
{
    if (lpOperation && ::strcasecmp(lpOperation, "open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile)
        return Result(SE_ERR_FNF);
    std::string program = ProgramPath(lpFile);
    if (program.empty())
        return Result(SE_ERR_FNF);

    // Everything the new process needs is made before it exists.
    std::string name(lpFile);
    std::string parameters(lpParameters ? lpParameters : "");
    std::vector<char*> argv{name.data()};
    if (!parameters.empty())
        argv.push_back(parameters.data());
    argv.push_back(nullptr);
    const char* directory = lpDirectory && *lpDirectory ? lpDirectory : nullptr;

    LaunchFailure failure{};
    if (!Launch(program.c_str(), argv.data(), directory, &failure))
        return Result(ResultOf(failure));
    return Result(kStarted);
}
