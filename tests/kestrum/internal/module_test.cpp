/*
 * Checks the module record filled when the library loads. It also checks the object that points
 * the resource handle at the module for its lifetime and then restores it. Finally it checks the
 * trace writer, whose formatted lines reach a DebugLines capture only while one exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrum/model/module.h"
#include "kestrum/model/trace.h"
#include "tests/support/debug_lines.h"

namespace {

TEST(ModuleStartup, ExtensionRecordIsFilledAtLoad)
{
    EXPECT_TRUE(KestrumDLL.bInitialized);
    EXPECT_NE(KestrumDLL.hModule, nullptr);
    EXPECT_EQ(KestrumDLL.hResource, KestrumDLL.hModule);
    EXPECT_EQ(g_hKestrumInstance, KestrumDLL.hModule);
    // The classes the module registered while loading belong to its record.
    bool found = false;
    // Registered classes form a list linked through m_pNextClass that ends at null, so the loop
    // visits every one.
    for (CRuntimeClass* c = KestrumDLL.pFirstSharedClass; c; c = c->m_pNextClass)
        found = found || std::string(c->m_lpszClassName) == "CZELResItem";
    EXPECT_TRUE(found);
}

TEST(ResHandleSwitch, SwitchesToTheModuleAndBack)
{
    HINSTANCE original = AfxGetResourceHandle();
    // This handle differs from both the original and the module's, since it is taken from a
    // local's address, so the test can tell which handle comes back.
    HINSTANCE other = reinterpret_cast<HINSTANCE>(&original);
    AfxSetResourceHandle(other);
    {
        CResHandleSwitch outer;
        EXPECT_EQ(AfxGetResourceHandle(), KestrumDLL.hModule);
        {
            // A nested switch must not hand back the earlier handle when it ends, because the
            // outer one still holds the module.
            CResHandleSwitch inner;
            EXPECT_EQ(AfxGetResourceHandle(), KestrumDLL.hModule);
        }
        EXPECT_EQ(AfxGetResourceHandle(), KestrumDLL.hModule);
    }
    EXPECT_EQ(AfxGetResourceHandle(), other);
    AfxSetResourceHandle(original);
}

TEST(ResTrace, FormatsIntoTheDebugOutput)
{
    std::vector<std::string> seen;
    {
        DebugLines output;
        g_resTrace.Trace("enter CSharedKestrum::LoadIcon, %d", -5);
        g_resTrace.Trace("Open file to write icon data, %s", "/tmp/x/temp0.txt");
        // A CString argument goes on as its characters.
        const CString path("/tmp/x/temp1.txt");
        g_resTrace.Trace("Ready to LoadImage, %s width: %d, height: %d", path, 16, 16);
        seen = output.lines;
    }
    // This is written after the capture is gone, so it must not appear in seen.
    g_resTrace.Trace("not seen");
    EXPECT_EQ(seen, (std::vector<std::string>{"enter CSharedKestrum::LoadIcon, -5",
                                              "Open file to write icon data, /tmp/x/temp0.txt",
                                              "Ready to LoadImage, /tmp/x/temp1.txt width: 16, height: 16"}));
}

} // namespace
