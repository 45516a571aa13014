// The Resource.mdb that CSharedKestrum::Init looks for beside the module's
// own file, for the tests that put one there.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "kestrum/kestrum.h"

// The tests that put a file there take turns (they may run at once in other
// processes) and leave nothing there.
class DatabaseBesideTheModule {
public:
    DatabaseBesideTheModule()
    {
        char modulePath[PATH_MAX];
        if (GetModuleFileName(GetModuleHandle("libkestrum.so"), modulePath, sizeof modulePath) == 0)
            ADD_FAILURE() << "the module's path is unknown";
        std::filesystem::path folder = std::filesystem::path(modulePath).parent_path();
        m_path = (folder / "Resource.mdb").string();
        m_lock = open((folder / "Resource.mdb.test-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock < 0 || flock(m_lock, LOCK_EX) != 0)
            ADD_FAILURE() << "cannot take turns at " << folder;
        RemoveAll();
    }
    ~DatabaseBesideTheModule()
    {
        RemoveAll();
        if (m_lock >= 0)
            close(m_lock); // and the turn passes
    }
    DatabaseBesideTheModule(const DatabaseBesideTheModule&) = delete;
    DatabaseBesideTheModule& operator=(const DatabaseBesideTheModule&) = delete;

    const std::string& Path() const { return m_path; }

private:
    void RemoveAll()
    {
        for (const char* tail : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(m_path + tail);
    }

    std::string m_path;
    int m_lock = -1;
};

