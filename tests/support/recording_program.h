// A program for launch tests: each time it is started it records its
// arguments, the folder it runs in, its open files (what its standard input
// is among them) and the bytes of the file its first argument names, then
// ends. And the look at
// /proc that tells whether a process has children left (zombies
// included).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

class RecordingProgram {
public:
    // One start of the program.
    struct Launch {
        std::vector<std::string> args; // without the program's own name
        std::string folder;            // the working folder
        std::string input;             // what standard input is open on
        std::string content;           // the bytes of the file args[0] names
        std::string openFiles;         // ls -l of its open files
    };

    // Writes the program into folder, under a name with a blank in it.
    explicit RecordingProgram(const std::string& folder)
        : m_path(folder + "/fake browser"), m_records(folder + "/launches")
    {
        std::filesystem::create_directories(m_records);
        // The arguments file appears last, by a rename, so that a launch
        // counts only once everything about it is written.
        std::ofstream(m_path) << "#!/bin/sh\n"
                                 "PATH=/usr/bin:/bin\n"
                                 "out='"
                              << m_records
                              << "/'$$\n"
                                 "pwd > \"$out.folder\"\n"
                                 "readlink /proc/$$/fd/0 > \"$out.input\"\n"
                                 "ls -l /proc/$$/fd/ > \"$out.files\" 2>&1\n"
                                 "if [ -f \"$1\" ]; then cat \"$1\" > \"$out.content\"; fi\n"
                                 "for a in \"$@\"; do printf '%s' \"$a\"; printf '\\000'; done > \"$out.tmp\"\n"
                                 "mv \"$out.tmp\" \"$out.args\"\n";
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
    }

    const std::string& Path() const { return m_path; }

    // Every launch recorded so far, in no particular order.
    std::vector<Launch> Launches() const
    {
        std::vector<Launch> launches;
        for (const auto& entry : std::filesystem::directory_iterator(m_records)) {
            const std::filesystem::path path = entry.path();
            if (path.extension() != ".args")
                continue;
            const std::string stem = (path.parent_path() / path.stem()).string();
            Launch launch;
            const std::string args = Read(path.string());
            for (std::size_t start = 0; start < args.size();) {
                const std::size_t end = args.find('\0', start);
                launch.args.push_back(args.substr(start, end - start));
                start = end == std::string::npos ? args.size() : end + 1;
            }
            launch.folder = Line(Read(stem + ".folder"));
            launch.input = Line(Read(stem + ".input"));
            launch.content = Read(stem + ".content");
            launch.openFiles = Read(stem + ".files");
            launches.push_back(std::move(launch));
        }
        return launches;
    }

    // The launches once there are at least count of them (waiting up to ten
    // seconds: the program runs on its own, after the launch has returned).
    std::vector<Launch> WaitForLaunches(std::size_t count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<Launch> launches = Launches();
        while (launches.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            launches = Launches();
        }
        EXPECT_GE(launches.size(), count) << "the program was not started often enough";
        return launches;
    }

private:
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string Line(std::string text)
    {
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    std::string m_path;
    std::string m_records;
};

// The processes whose parent is this one, zombies included.
inline std::vector<pid_t> ChildProcesses()
{
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        // pid (comm) state ppid ...: comm may hold blanks and parentheses.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == ::getpid())
            children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}
