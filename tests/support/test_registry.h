// A registry of the test's own, in a scratch folder: AFX_REGISTRY_DIR names
// a store folder that starts empty, and PATH is one empty folder, so that
// the test decides which programs there are (whether an xdg-open stands in
// for the browser, say). At the end no key that the test opened may be left
// open.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

#include "afx/win32/registry_p.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"

class TestRegistry {
public:
    explicit TestRegistry(const ScratchFolder& scratch)
        : m_scratch(scratch),
          m_programs(scratch.Folder("programs on path")),
          m_storeEnv("AFX_REGISTRY_DIR", scratch.Folder("registry")),
          m_pathEnv("PATH", m_programs)
    {
    }
    ~TestRegistry() { EXPECT_EQ(afx::internal::CountOpenRegistryKeys(), m_openBefore) << "a key was left open"; }
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;

    // Writes the store file of a root ("HKEY_LOCAL_MACHINE"); its path.
    std::string Store(const std::string& root, const std::string& text, mode_t mode = 0644) const
    {
        return m_scratch.Write("registry/" + root + ".reg", text, mode);
    }
    std::string StorePath(const std::string& root) const { return m_scratch.Dir() + "/registry/" + root + ".reg"; }

    // A store whose browser key (the App Paths key of IEXPLORE.EXE) holds
    // the value line ("@=\"/path/to/program\"", say).
    void NameBrowser(const std::string& valueLine) const
    {
        Store("HKEY_LOCAL_MACHINE", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
                                    "Paths\\IEXPLORE.EXE]\n" +
                                        valueLine + "\n");
    }

    // The one folder on PATH.
    const std::string& Programs() const { return m_programs; }

    // Keys opened and not closed when the registry was set up.
    std::size_t OpenBefore() const { return m_openBefore; }

private:
    const ScratchFolder& m_scratch;
    std::string m_programs;
    ScopedEnv m_storeEnv;
    ScopedEnv m_pathEnv;
    std::size_t m_openBefore = afx::internal::CountOpenRegistryKeys();
};
