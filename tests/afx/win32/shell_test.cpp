/*
 * Tests ShellExecuteA used as a launcher for local programs. Each test starts a recording program,
 * or a shell script, in a scratch folder and checks what it received: its arguments, its standard
 * input, its open descriptors and its working folder. The tests also check that the call returns
 * at once, leaves no child process, and maps each kind of failure to its SE_ERR code. Launch wraps
 * the call and turns the HINSTANCE result into a number, where, as in Win32, values above 32 mean
 * success. ScopedCurrentFolder and ScopedEnv change process-wide state for one scope, so the tests
 * that use them rely on that state being restored before the next test runs.
 */
#include "afx/win32/shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/recording_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"

namespace {

// The defaults are an empty directory and the "open" verb, so most tests vary only the file and
// the parameters. The result is cast to INT_PTR so it can be compared with 32 and with the
// SE_ERR_* codes.
INT_PTR Launch(LPCSTR file, LPCSTR parameters, LPCSTR directory = "", LPCSTR operation = "open")
{
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, operation, file, parameters, directory, SW_SHOW));
}

// The current folder, for one scope.
class ScopedCurrentFolder {
public:
    // The old folder is saved before the change, so the destructor can go back to it even when a
    // failed assertion leaves the scope early. current_path throws if the folder does not exist.
    explicit ScopedCurrentFolder(const std::string& folder) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

TEST(ShellLaunch, ParametersArriveAsOneArgumentExactlyAsGiven)
{
    // Each string must come back as exactly one argv entry, byte for byte, blanks, quotes and
    // shell metacharacters included. So the launcher may neither split on spaces, nor pass the
    // text through a shell, nor strip quotes.
    const std::vector<std::string> cases = {
        "/tmp/a folder/temp0.txt",
        "plain",
        "  leading and trailing blanks  ",
        "quotes \" and ' and $HOME and `cmd` ; | & > out * ?",
        "\"/tmp/already quoted.txt\"",
    };
    for (const std::string& parameters : cases) {
        // A fresh scratch folder and program for each case keeps the one-launch count given to
        // WaitForLaunches from mixing cases.
        ScratchFolder scratch;
        RecordingProgram program(scratch.Dir());
        EXPECT_GT(Launch(program.Path().c_str(), parameters.c_str()), 32) << parameters;
        std::vector<RecordingProgram::Launch> launches = program.WaitForLaunches(1);
        ASSERT_EQ(launches.size(), 1u) << parameters;
        EXPECT_EQ(launches[0].args, std::vector<std::string>{parameters});
    }
}

TEST(ShellLaunch, EmptyOrNullParametersGiveNoArgument)
{
    // Both an empty string and a null pointer must give a program with no argument at all, not one
    // empty argument.
    for (LPCSTR parameters : {"", static_cast<LPCSTR>(nullptr)}) {
        ScratchFolder scratch;
        RecordingProgram program(scratch.Dir());
        EXPECT_GT(Launch(program.Path().c_str(), parameters), 32);
        std::vector<RecordingProgram::Launch> launches = program.WaitForLaunches(1);
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_TRUE(launches[0].args.empty());
    }
}

TEST(ShellLaunch, ReturnsWhileTheProgramStillRuns)
{
    ScratchFolder scratch;
    // Runs until the file its argument names appears (ten seconds at most),
    // then says it is done.
    const std::string program = scratch.Write("waiter",
                                             "#!/bin/sh\n"
                                             "i=0\n"
                                             "while [ ! -e \"$1\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
                                             "echo done > \"$1.done\"\n",
                                             0755);
    const std::string go = scratch.Dir() + "/go";
    // If the call waited for the script, the script would loop its full ten seconds, find no go
    // file and write go.done before the call returned, so the check below would fail.
    ASSERT_GT(Launch(program.c_str(), go.c_str()), 32);
    EXPECT_FALSE(std::filesystem::exists(go + ".done")) << "the launch waited for the program";
    // Creating go ends the script's loop. The loop below then polls for up to 1000 × 10 ms, ten
    // seconds, for the script's reply.
    scratch.Write("go", "");
    for (int i = 0; i < 1000 && !std::filesystem::exists(go + ".done"); ++i)
        usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(go + ".done"));
}

TEST(ShellLaunch, LeavesNoChildBehind)
{
    ScratchFolder scratch;
    RecordingProgram program(scratch.Dir());
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(Launch(program.Path().c_str(), "x"), 32);
        // The list must be empty even right after the launch, so the launched program is never
        // seen as a direct child of the test process.
        EXPECT_EQ(ChildProcesses(), std::vector<pid_t>{}) << "right after launch " << i;
    }
    program.WaitForLaunches(3);
    // Nor once the programs have ended: they were never this process's
    // children, so none of them can linger as its zombie.
    for (int i = 0; i < 100 && !ChildProcesses().empty(); ++i)
        usleep(10000);
    EXPECT_EQ(ChildProcesses(), std::vector<pid_t>{});
}

TEST(ShellLaunch, TheProgramGetsNothingToReadAndNoneOfTheCallersFiles)
{
    ScratchFolder scratch;
    RecordingProgram program(scratch.Dir());
    // Opened the old way, without close-on-exec, as a host's code might.
    const std::string secret = scratch.Write("open without cloexec", "secret");
    // Opened without O_CLOEXEC, this descriptor would survive exec unless the launcher closes it.
    // It stays open until the program has recorded its state.
    const int fd = ::open(secret.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_GT(Launch(program.Path().c_str(), "x"), 32);
    std::vector<RecordingProgram::Launch> launches = program.WaitForLaunches(1);
    ::close(fd);
    ASSERT_EQ(launches.size(), 1u);
    // Standard input must be /dev/null, so the program reads end-of-file instead of the test's own
    // input.
    EXPECT_EQ(launches[0].input, "/dev/null");
    // A non-empty list shows that the recorder did report descriptors, so the check after it
    // cannot pass on an empty list.
    EXPECT_FALSE(launches[0].openFiles.empty());
    EXPECT_EQ(launches[0].openFiles.find("open without cloexec"), std::string::npos) << launches[0].openFiles;
}

TEST(ShellLaunch, RunsInTheGivenFolderOrInTheCurrentOne)
{
    ScratchFolder scratch;
    RecordingProgram program(scratch.Dir());
    const std::string there = scratch.Folder("work folder");
    ASSERT_GT(Launch(program.Path().c_str(), "x", there.c_str()), 32);
    std::vector<RecordingProgram::Launch> launches = program.WaitForLaunches(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].folder, there);

    const std::string here = scratch.Folder("current");
    // The next two launches pass an empty and a null directory, and both must fall back to this
    // folder. With the first launch, that makes 2 of the 3 recorded folders equal here.
    ScopedCurrentFolder current(here);
    for (LPCSTR directory : {"", static_cast<LPCSTR>(nullptr)})
        ASSERT_GT(Launch(program.Path().c_str(), "x", directory), 32);
    launches = program.WaitForLaunches(3);
    ASSERT_EQ(launches.size(), 3u);
    EXPECT_EQ(std::count_if(launches.begin(), launches.end(), [&](const auto& l) { return l.folder == here; }), 2);
}

TEST(ShellLaunch, FindsTheProgramByNameOnPathOrRelativeToTheCurrentFolder)
{
    ScratchFolder scratch;
    RecordingProgram program(scratch.Dir());
    const std::string elsewhere = scratch.Folder("elsewhere");
    {
        // PATH names a folder without the program first, so the search must go on to the scratch
        // folder, where "fake browser" lives.
        ScopedEnv path("PATH", elsewhere + ":" + scratch.Dir());
        ASSERT_GT(Launch("fake browser", "by name"), 32);
    }
    {
        // A relative path names the program in the current folder, not in
        // the folder the program is to run in.
        ScopedCurrentFolder current(scratch.Dir());
        ASSERT_GT(Launch("./fake browser", "relative", elsewhere.c_str()), 32);
    }
    std::vector<RecordingProgram::Launch> launches = program.WaitForLaunches(2);
    ASSERT_EQ(launches.size(), 2u);
    // The recorded order need not match the launch order, so the first arguments are sorted before
    // they are compared.
    std::vector<std::string> seen = {launches[0].args.at(0), launches[1].args.at(0)};
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"by name", "relative"}));
}

TEST(ShellLaunch, NothingStartsWhenTheProgramCannotBe)
{
    ScratchFolder scratch;
    const std::string notExecutable = scratch.Write("not executable", "#!/bin/sh\n", 0644);
    const std::string noProgram = scratch.Write("no program", "just text\n", 0755);
    const std::string folder = scratch.Folder("a folder");
    const std::string missing = scratch.Dir() + "/missing";
    RecordingProgram program(scratch.Dir());

    struct Case {
        std::string file;
        INT_PTR expected;
    };
    // A missing file, an empty name and a name not on PATH give file-not-found. A file without
    // execute permission and a folder give access denied. An executable file with no runnable
    // content gives bad format.
    const std::vector<Case> cases = {
        {missing, SE_ERR_FNF},
        {"", SE_ERR_FNF},
        {"kestrum-no-such-program-on-path", SE_ERR_FNF},
        {notExecutable, SE_ERR_ACCESSDENIED},
        {folder, SE_ERR_ACCESSDENIED},
        {noProgram, SE_ERR_BADFORMAT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Launch(c.file.c_str(), "x"), c.expected) << c.file;
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", nullptr, "x", "", SW_SHOW)), SE_ERR_FNF);
    // An unknown verb gives SE_ERR_NOASSOC and a missing working folder gives SE_ERR_PNF, even for
    // a program that can run.
    EXPECT_EQ(Launch(program.Path().c_str(), "x", "", "print"), SE_ERR_NOASSOC);
    EXPECT_EQ(Launch(program.Path().c_str(), "x", missing.c_str()), SE_ERR_PNF);
    // Only "open" is known, in any case, or no operation at all.
    EXPECT_GT(Launch(program.Path().c_str(), "x", "", "OPEN"), 32);
    EXPECT_GT(Launch(program.Path().c_str(), "x", "", nullptr), 32);
    // Only the two launches just above may have run; none of the failing cases started anything.
    EXPECT_EQ(program.WaitForLaunches(2).size(), 2u);
    EXPECT_EQ(ChildProcesses(), std::vector<pid_t>{});
}

TEST(ShellLaunch, PathSearchSkipsEmptyAndRelativeEntries)
{
    ScratchFolder scratch;
    RecordingProgram program(scratch.Dir());
    ScopedCurrentFolder current(scratch.Dir());
    // Each of these would find the program in the current folder.
    for (const char* path : {"", ":", ".", "relative:."}) {
        ScopedEnv env("PATH", path);
        // Empty, relative and "." entries are all skipped, so none of these finds the program,
        // although it sits in the current folder. With no usable entry, the result is SE_ERR_FNF.
        EXPECT_EQ(Launch("fake browser", "x"), SE_ERR_FNF) << "PATH=" << path;
    }
    EXPECT_TRUE(program.Launches().empty());
}

} // namespace
