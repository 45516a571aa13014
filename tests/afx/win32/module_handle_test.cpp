#include <gtest/gtest.h>

#include <string>

#include "afx/win32/module_handle.h"

namespace {

// The framework's own library, as the loader loaded it: its handle and its
// versioned file name (libafx.so.0.1).
struct Framework {
    HMODULE handle;
    std::string fileName;
};

Framework TheFramework()
{
    HMODULE handle = AfxGetModuleOfAddress(reinterpret_cast<const void*>(&GetModuleFileNameA));
    char path[4096] = "";
    GetModuleFileName(handle, path, sizeof path);
    std::string fileName(path);
    return {handle, fileName.substr(fileName.rfind('/') + 1)};
}

TEST(ModuleHandle, FindsALibraryByItsNameWithOrWithoutTheVersion)
{
    Framework afx = TheFramework();
    ASSERT_NE(afx.handle, nullptr);
    ASSERT_EQ(afx.fileName.rfind("libafx.so.", 0), 0u) << afx.fileName;
    std::string version = afx.fileName.substr(sizeof "libafx.so." - 1);
    std::string major = version.substr(0, version.find('.'));

    struct Case {
        std::string name;
        bool found;
    } cases[] = {
        {afx.fileName, true},                  // the versioned name the loader knows
        {"libafx.so", true},                   // the name a host writes
        {"libafx.so." + major, true},          // the name up to a part of the version
        {"libafx", false},                     // not the whole name
        {"libaf.so", false},                   // another name
        {"libafx.so.x", false},                // no version
        {afx.fileName + ".9", false},          // a version it does not have
        {"libafx.so." + version + "x", false}, // no version either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetModuleHandle(c.name.c_str()), c.found ? afx.handle : nullptr);
    }
}

TEST(ModuleHandle, FindsTheSystemsLibrariesByTheirUnversionedNames)
{
    HMODULE libc = GetModuleHandle("libc.so");
    ASSERT_NE(libc, nullptr);
    EXPECT_EQ(libc, GetModuleHandle("libc.so.6"));
}

TEST(ModuleHandle, APathIsTakenAsItIs)
{
    // A path names one file; it is never matched by its versions.
    EXPECT_EQ(GetModuleHandle("./libafx.so"), nullptr);
    EXPECT_EQ(GetModuleHandle("/nowhere/libafx.so"), nullptr);
}

} // namespace
