/*
 * Checks the text the database layer makes from COM errors. FormatComError puts the lead line
 * first, then a tab, the code, its standard message, the source and the description. The two short
 * boxes and the full report are checked through standard error, where their text goes when no
 * widget application exists in the process.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <string>

#include "afx/ole/error_info.h"
#include "kestrum/shareddb/error_report.h"

namespace {

// An error as a failing database object leaves it: code, source, description.
_com_error ErrorWithInfo(HRESULT hr, const char16_t* source, const char16_t* description)
{
    // The error object is built as a failing object would leave it. QueryInterface adds a second
    // reference, so releasing the creator keeps the object alive, and passing false makes the
    // _com_error take that reference over without adding another.
    ICreateErrorInfo* create = nullptr;
    EXPECT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetSource(source);
    create->SetDescription(description);
    IErrorInfo* info = nullptr;
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    create->Release();
    return _com_error(hr, info, false);
}

TEST(FormatComError, JoinsLeadMessageSourceAndDescriptionByteForByte)
{
    // In the IDispatch cases the message number is the code minus 0x80040200. So 0x80040205 gives
    // #5, while 0x80040200 gives 0, which falls back to the unknown-error text.
    struct {
        const char* label;
        _com_error error;
        const char* lead;
        std::string expected;
    } cases[] = {
        {"known code with information", ErrorWithInfo(E_FAIL, u"Kestrum ADO over SQLite", u"no such table: RESTABLE"),
         INIT_DATABASE_ERROR_LEAD,
         "Init Database error.\n\tCode = 80004005 Msg: Unspecified error Source: Kestrum ADO over SQLite "
         "Description: no such table: RESTABLE\n"},
        {"known code without information", _com_error(E_POINTER), CHANGE_DATABASE_ERROR_LEAD,
         "Change Database error.\n\tCode = 80004003 Msg: Invalid pointer Source:  Description: \n"},
        {"IDispatch range", _com_error(static_cast<HRESULT>(0x80040205)), INIT_DATABASE_ERROR_LEAD,
         "Init Database error.\n\tCode = 80040205 Msg: IDispatch error #5 Source:  Description: \n"},
        {"start of the IDispatch range", _com_error(static_cast<HRESULT>(0x80040200)), INIT_DATABASE_ERROR_LEAD,
         "Init Database error.\n\tCode = 80040200 Msg: Unknown error 0x80040200 Source:  Description: \n"},
        {"unknown code", ErrorWithInfo(static_cast<HRESULT>(0x8ABC0001), u"src", u"desc"), CHANGE_DATABASE_ERROR_LEAD,
         "Change Database error.\n\tCode = 8abc0001 Msg: Unknown error 0x8ABC0001 Source: src Description: desc\n"},
    };
    // The code is printed in lower-case hex with no prefix, but the unknown-code message uses
    // upper case and 0x, so only an exact comparison catches a change.
    for (auto& c : cases)
        EXPECT_EQ(FormatComError(c.lead, c.error).str(), c.expected) << c.label;
}

TEST(ShortBoxes, FinderInEnglishPageInChineseBothWithTheDescription)
{
    // Without a widget application the boxes go to standard error.
    if (QCoreApplication::instance())
        GTEST_SKIP() << "a widget application already runs in this process: the box would wait for a person";
    _com_error error = ErrorWithInfo(E_FAIL, u"s", u"Could not find file '/x/Resource.mdb'.");
    testing::internal::CaptureStderr();
    ShowFinderDatabaseError(error);
    ShowPageDatabaseError(error);
    ShowPageDatabaseError(_com_error(E_FAIL)); // no description: the first line alone
    std::string seen = testing::internal::GetCapturedStderr();
    // The page box writes its own first line, given here as escaped bytes. An error without
    // information has an empty description, so its second line keeps only the newline.
    EXPECT_EQ(seen, "Database error.\nCould not find file '/x/Resource.mdb'.\n"
                    "\xE6\x95\xB0\xE6\x8D\xAE\xE5\xBA\x93\xE9\x94\x99\xE8\xAF\xAF\nCould not find file '/x/Resource.mdb'.\n"
                    "\xE6\x95\xB0\xE6\x8D\xAE\xE5\xBA\x93\xE9\x94\x99\xE8\xAF\xAF\n\n");
}

TEST(FullReport, ShowsTheFormattedTextWithTheErrorIcon)
{
    if (QCoreApplication::instance())
        GTEST_SKIP() << "a widget application already runs in this process: the box would wait for a person";
    testing::internal::CaptureStderr();
    ShowComErrorReport(INIT_DATABASE_ERROR_LEAD, _com_error(E_POINTER));
    // The full report prints exactly the text FormatComError builds, followed by one more newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Init Database error.\n\tCode = 80004003 Msg: Invalid pointer Source:  Description: \n\n");
}

} // namespace
