// The Resource.mdb of a folder the code under test looks in by itself: the
// module's own folder (the shared library's database) or the executable's
// (the finder's and the resource pages'). Tests that put a database there
// take turns, since they may run at once in other processes, and leave no
// database behind.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "afx/win32/module_handle.h"

class DatabaseBeside {
public:
    // The folder of the module's file (null: the executable's).
    explicit DatabaseBeside(HMODULE hModule) : DatabaseBeside(FolderOf(hModule)) {}
    // The folder of another program.
    explicit DatabaseBeside(const std::filesystem::path& folder)
    {
        m_path = (folder / "Resource.mdb").string();
        m_lock = open((folder / "Resource.mdb.test-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock < 0 || flock(m_lock, LOCK_EX) != 0)
            ADD_FAILURE() << "cannot take turns at " << folder;
        RemoveAll();
    }
    ~DatabaseBeside()
    {
        RemoveAll();
        if (m_lock >= 0)
            close(m_lock); // and the turn passes
    }
    DatabaseBeside(const DatabaseBeside&) = delete;
    DatabaseBeside& operator=(const DatabaseBeside&) = delete;

    // Where the code under test looks; nothing is there at first.
    const std::string& Path() const { return m_path; }

    // Makes that path a link to a database file elsewhere, which the test
    // goes on changing as it likes.
    void LinkTo(const std::string& target) const { std::filesystem::create_symlink(target, m_path); }

private:
    static std::filesystem::path FolderOf(HMODULE hModule)
    {
        char modulePath[PATH_MAX];
        if (GetModuleFileName(hModule, modulePath, sizeof modulePath) == 0)
            ADD_FAILURE() << "the module's path is unknown";
        return std::filesystem::path(modulePath).parent_path();
    }

    void RemoveAll() const
    {
        for (const char* tail : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(m_path + tail);
    }

    std::string m_path;
    int m_lock = -1;
};
