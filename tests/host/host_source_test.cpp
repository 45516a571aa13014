// Host source written the MFC way: _T and TEXT literals, CString arguments
// handed straight to Format, AppendFormat and TRACE, ASSERT, VERIFY and
// ASSERT_VALID, DEBUG_NEW, and the framework's exceptions caught as
// CException*. Built twice, as a host's debug build (_DEBUG) and as its
// release build, where the diagnostics vanish as they do in MFC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrum/kestrum.h"
#include "tests/support/debug_lines.h"

#ifdef _DEBUG
// In a debug build every new in this file goes through DEBUG_NEW; a release build keeps the plain
// operator.
#define new DEBUG_NEW
#endif

namespace {

// Lets the tests pick their expectations at run time rather than under #ifdef, so both builds
// compile the same checks.
constexpr bool kDebugBuild =
#ifdef _DEBUG
    true;
#else
    false;
#endif

// The host's document: a title and a local library.
class CHostDocument : public CObject {
public:
    CString m_strTitle;
    CZELKestrum m_library;
    // mutable, so that the const AssertValid can count its calls; the count shows whether
    // ASSERT_VALID ran.
    mutable int m_nValidations = 0;

    void AssertValid() const override
    {
        ++m_nValidations;
        CObject::AssertValid();
    }

    DWORD AddIcon(const CString& strName, const CString& strKeyword)
    {
        // VERIFY keeps the AddResource call in a release build; placed inside ASSERT, it would
        // vanish there and the item would never be added.
        CZELResItem* pItem = new CZELResItem;
        pItem->SetName(strName);
        pItem->SetKeyword(strKeyword);
        pItem->SetType(RESTYPE_ICON);
        VERIFY(m_library.AddResource(pItem));
        // This runs AssertValid in a debug build only, and it is what m_nValidations counts.
        ASSERT_VALID(this);
        return pItem->GetID();
    }

    CString Describe(DWORD dwID)
    {
        CZELResItem* pItem = m_library.GetResItem(dwID);
        ASSERT(pItem != NULL);
        CString strText;
        // CString arguments go to %s without a cast, so Format must accept them as they are.
        strText.Format(_T("%s: %s (0x%X)"), m_strTitle, pItem->GetName(), dwID);
        if (!pItem->GetKeyword().IsEmpty())
            strText.AppendFormat(TEXT(" [%s]"), pItem->GetKeyword());
        TRACE(_T("described %s\n"), strText);
        return strText;
    }
};


TEST(HostSource, FormatAndAppendFormatTakeCStringArguments)
{
    CHostDocument doc;
    doc.m_strTitle = _T("Report");
    DWORD dwID = doc.AddIcon(_T("logo"), TEXT("brand"));
    // Describe prints the ID in hex. The expected value is the ID the library gave this first
    // item.
    EXPECT_EQ(doc.Describe(dwID), "Report: logo (0x80000000) [brand]");

    CString strLong(_T('x'), 400);
    CString strLine;
    strLine.Format(_T("%s|%d|%s"), strLong, 5, (LPCTSTR)doc.m_strTitle);
    // 400 x's, the two bars and the '5', and the six letters of Report: 409 characters.
    EXPECT_EQ(strLine.GetLength(), 400 + 3 + 6);
    EXPECT_EQ(strLine.Right(9), "|5|Report");
}

TEST(HostSource, TraceFormatsCStringArgumentsInADebugBuildOnly)
{
    CHostDocument doc;
    doc.m_strTitle = _T("Doc");
    DWORD dwID = doc.AddIcon(_T("cursor"), CString());
    int nEvaluated = 0;
    auto count = [&nEvaluated] { return ++nEvaluated; };
    DebugLines output;
    doc.Describe(dwID);
    CString strWhat(_T("items"));
    TRACE(_T("%d %s\n"), count(), strWhat);
    TRACE0("plain\n");
    TRACE1("one %s\n", strWhat);
    TRACE2("two %s %d\n", strWhat, 2);
    TRACE3("three %s %d %s\n", strWhat, 3, doc.m_strTitle);
    if (kDebugBuild) {
        EXPECT_EQ(output.lines, (std::vector<std::string>{"described Doc: cursor (0x80000000)\n", "1 items\n",
                                                             "plain\n", "one items\n", "two items 2\n",
                                                             "three items 3 Doc\n"}));
        // count() runs once, for the one TRACE whose arguments use it.
        EXPECT_EQ(nEvaluated, 1);
    } else {
        EXPECT_TRUE(output.lines.empty());
        EXPECT_EQ(nEvaluated, 0); // a release build does not even evaluate the arguments
    }
}

TEST(HostSource, VerifyAlwaysEvaluatesAssertOnlyInADebugBuild)
{
    int nVerified = 0;
    int nAsserted = 0;
    VERIFY(++nVerified == 1);
    ASSERT(++nAsserted == 1);
    EXPECT_EQ(nVerified, 1);
    EXPECT_EQ(nAsserted, kDebugBuild ? 1 : 0);

    CHostDocument doc;
    ASSERT_VALID(&doc);
    doc.AddIcon(_T("a"), _T("b"));
    // One check from ASSERT_VALID above and one inside AddIcon make 2 in a debug build.
    EXPECT_EQ(doc.m_nValidations, kDebugBuild ? 2 : 0);
}

#ifdef _DEBUG
TEST(HostSourceDeathTest, FailedAssertionsEndTheProgramSayingWhere)
{
    CHostDocument* pNone = NULL;
    int nItems = 0;
    // The message must give this file and the line as file(line) and quote the failed expression.
    EXPECT_DEATH(ASSERT(nItems > 0), "host_source_test.cpp\\([0-9]+\\): ASSERT\\(nItems > 0\\) failed");
    // The pattern accepts either macro name in the message.
    EXPECT_DEATH(VERIFY(nItems++ > 0), "VERIFY|ASSERT");
    EXPECT_DEATH(ASSERT_VALID(pNone), "host_source_test.cpp\\([0-9]+\\): ASSERT_VALID\\(pNone\\) failed");
}
#endif

TEST(HostSource, DamagedArchiveIsCaughtAsCException)
{
    CHostDocument doc;
    doc.m_strTitle = _T("Saved");
    doc.AddIcon(_T("one"), _T(""));
    doc.AddIcon(_T("two"), _T("k"));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << doc.m_strTitle;
        doc.m_library.Serialize(ar);
        ar.Close();
    }
    // Losing the last byte makes loading run out of data partway through the library, after the
    // first item, as the count checked below shows.
    file.SetLength(file.GetLength() - 1); // the last byte is lost
    file.SeekToBegin();

    CHostDocument copy;
    CString strError;
    try {
        CArchive ar(&file, CArchive::load);
        ar >> copy.m_strTitle;
        copy.m_library.Serialize(ar);
    } catch (CException* e) {
        TCHAR szCause[255];
        e->GetErrorMessage(szCause, 255);
        // copy.m_strTitle was read before the failure, so the message still names the document.
        strError.Format(_T("Could not open %s: %s"), copy.m_strTitle, szCause);
        e->Delete();
    }
    EXPECT_EQ(strError.Left(22), "Could not open Saved: ");
    EXPECT_GT(strError.GetLength(), 22);
    // The first item was loaded in full before the archive ran out.
    EXPECT_EQ(copy.m_library.GetResList()->GetCount(), 1);
}

} // namespace
