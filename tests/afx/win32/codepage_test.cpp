#include "afx/win32/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "afx/ole/bstr.h"
#include "tests/support/child_process.h"

namespace {

// "你好" (hello) in GBK, Windows code page 936.
const std::string kHelloGbk = "\xC4\xE3\xBA\xC3";
const std::u16string kHello = u"\u4F60\u597D";

TEST(CodePage, TheAnsiCodePageIsUtf8UnlessTheEnvironmentNamesAnother)
{
    // The test runs without AFX_ANSI_CODEPAGE.
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    EXPECT_EQ(AfxMultiByteToWide("\xE4\xBD\xA0\xE5\xA5\xBD"), kHello);
    EXPECT_EQ(AfxMultiByteToWide(kHelloGbk, 936), kHello);
}

// The process reads the setting once, as a system locale is read: only a
// process started with it shows its effect.
TEST(CodePage, AProcessStartedWithCodePage936ReadsAndWritesGbk)
{
    const int code = testchild::ExitCode(
        testchild::RunThisProgramWith("CodePageChild.DISABLED_Gbk936", "AFX_ANSI_CODEPAGE", "936"));
    EXPECT_EQ(code, 0) << "the child's own output above says what failed";
}

// Runs only in the child that the test above starts.
TEST(CodePageChild, DISABLED_Gbk936)
{
    ASSERT_EQ(GetACP(), 936u);
    EXPECT_EQ(AfxMultiByteToWide(kHelloGbk), kHello);
    EXPECT_EQ(AfxWideToMultiByte(kHello), kHelloGbk);
    // A character GBK lacks (Thai ko kai) becomes the default character.
    EXPECT_EQ(AfxWideToMultiByte(u"\u0E01"), "?");
    // Text in the ANSI code page reaches BSTRs and comes back through it.
    _bstr_t text(kHelloGbk.c_str());
    EXPECT_EQ(text.view(), kHello);
    EXPECT_EQ(std::string(static_cast<const char*>(text)), kHelloGbk);
}

} // namespace
