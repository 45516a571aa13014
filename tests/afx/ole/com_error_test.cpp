/*
 * Tests _com_error. It covers how ErrorMessage turns an HRESULT into text, either the system
 * message, a dispatch error number or an unknown-error fallback, and how WCode converts to and
 * from an HRESULT. It also covers reading source and description from an attached IErrorInfo
 * record and the record's reference count across copies, assignment and a throw. Records are built
 * with CreateErrorInfo and, for _com_issue_errorex, placed on the thread with SetErrorInfo, as a
 * failing COM object would do. _com_issue_errorex must take the thread's record only when the
 * object says through ISupportErrorInfo that it supplies one.
 */
#include <gtest/gtest.h>

#include <string>

#include "afx/ole/com_error.h"
#include "afx/ole/com_object.h"
#include "afx/ole/error_info.h"

namespace {

struct MessageCase {
    HRESULT code;
    const char* message;
};

class ComErrorMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ComErrorMessage, IsTheSystemTextOrTheDispatchOrUnknownFallback)
{
    const MessageCase& c = GetParam();
    _com_error error(c.code);
    EXPECT_STREQ(error.ErrorMessage(), c.message);
    // Built once and kept: the same buffer every time.
    EXPECT_EQ(error.ErrorMessage(), error.ErrorMessage());
}

// For example 0x80040E14 has low word 0x0E14, and less 0x200 that is 0x0C14, 3092; 0x8004FFFF
// gives 65023. 0x800401FF has a low word below 0x200, so it gets the unknown text.
INSTANTIATE_TEST_SUITE_P(
    Codes, ComErrorMessage,
    ::testing::Values(
        // Texts of the message table lose their line break.
        MessageCase{E_FAIL, "Unspecified error"}, MessageCase{E_POINTER, "Invalid pointer"},
        MessageCase{E_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
        MessageCase{E_INVALIDARG, "The parameter is incorrect."},
        MessageCase{static_cast<HRESULT>(0x80070002), "The system cannot find the file specified."},
        MessageCase{E_NOTIMPL, "Not implemented"}, MessageCase{E_NOINTERFACE, "No such interface supported"},
        MessageCase{DISP_E_TYPEMISMATCH, "Type mismatch."},
        // Dispatch error numbers: the low word less 0x200.
        MessageCase{static_cast<HRESULT>(0x80040205), "IDispatch error #5"},
        MessageCase{static_cast<HRESULT>(0x80040E14), "IDispatch error #3092"},
        MessageCase{static_cast<HRESULT>(0x8004FFFF), "IDispatch error #65023"},
        // 0x80040200 itself is no dispatch error.
        MessageCase{static_cast<HRESULT>(0x80040200), "Unknown error 0x80040200"},
        MessageCase{static_cast<HRESULT>(0x800A0BCD), "Unknown error 0x800A0BCD"},
        MessageCase{static_cast<HRESULT>(0x800401FF), "Unknown error 0x800401FF"},
        MessageCase{static_cast<HRESULT>(0x12345), "Unknown error 0x12345"}));

TEST(ComError, WCodeIsTheDispatchNumberAndConvertsBack)
{
    EXPECT_EQ(_com_error(static_cast<HRESULT>(0x80040205)).WCode(), 5);
    // An HRESULT that is no dispatch error gives WCode 0.
    EXPECT_EQ(_com_error(static_cast<HRESULT>(0x80040200)).WCode(), 0);
    EXPECT_EQ(_com_error(E_FAIL).WCode(), 0);
    // WCodeToHRESULT adds the 0x200 back: 5 gives 0x80040205.
    EXPECT_EQ(_com_error::WCodeToHRESULT(5), static_cast<HRESULT>(0x80040205));
    EXPECT_EQ(_com_error::WCodeToHRESULT(0xFFFF), static_cast<HRESULT>(0x8004FFFF));
}

// An error record made as a failing object makes one.
IErrorInfo* MakeRecord(const OLECHAR* source, const OLECHAR* description)
{
    ICreateErrorInfo* create = nullptr;
    EXPECT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetSource(source);
    create->SetDescription(description);
    IErrorInfo* info = nullptr;
    // The same record's IErrorInfo comes back with its own reference and the creator's reference
    // is released, so the caller holds exactly one.
    EXPECT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    create->Release();
    return info;
}

TEST(ComError, SourceAndDescriptionComeFromTheRecordAndAreEmptyWithoutOne)
{
    _com_error bare(E_POINTER);
    // Without a record, ErrorInfo is null and Source and Description are empty.
    EXPECT_EQ(bare.ErrorInfo(), nullptr);
    EXPECT_EQ(bare.Source().length(), 0u);
    EXPECT_STREQ(static_cast<const char*>(bare.Description()), "");

    _com_error withRecord(E_FAIL, MakeRecord(u"The source", u"Caf\u00E9 closed"));
    EXPECT_STREQ(static_cast<const char*>(withRecord.Source()), "The source");
    EXPECT_STREQ(static_cast<const char*>(withRecord.Description()), "Caf\u00E9 closed");

    // A record without a description gives an empty one.
    _com_error noDescription(E_FAIL, MakeRecord(u"only source", nullptr));
    EXPECT_STREQ(static_cast<const char*>(noDescription.Description()), "");
}

TEST(ComError, CopiesShareTheRecordAndThrowByValue)
{
    IErrorInfo* info = MakeRecord(u"src", u"desc");
    info->AddRef(); // the test's own reference
    try {
        throw _com_error(E_FAIL, info, true);
    } catch (_com_error& e) {
        _com_error copy = e;
        _com_error assigned(S_OK);
        assigned = copy;
        EXPECT_EQ(assigned.Error(), E_FAIL);
        EXPECT_STREQ(static_cast<const char*>(assigned.Description()), "desc");
        IErrorInfo* fromError = assigned.ErrorInfo();
        EXPECT_EQ(fromError, info);
        // ErrorInfo returns a reference that the caller must release.
        fromError->Release();
    }
    // Every copy let go: two references remain, the test's and the first.
    EXPECT_EQ(info->Release(), 1u);
    EXPECT_EQ(info->Release(), 0u);
}

// An object that may or may not supply error information.
class Source final : public afx::internal::OwnerHeldComObject<ISupportErrorInfo> {
public:
    explicit Source(bool supplies) : m_supplies(supplies) {}
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override
    {
        // Says it supplies error information only when built to, and only for IID_IUnknown.
        return m_supplies && riid == IID_IUnknown ? S_OK : S_FALSE;
    }

private:
    bool m_supplies;
};

TEST(ComError, IssueErrorExTakesTheThreadsRecordOnlyFromAnObjectThatSuppliesOne)
{
    Source supplies(true), silent(false);

    IErrorInfo* record = MakeRecord(u"obj", u"what failed");
    // The thread keeps its own reference to the record, so the test drops its reference next.
    SetErrorInfo(0, record);
    record->Release();
    try {
        // The object supplies error information for IID_IUnknown, so the thread's record goes into
        // the thrown error.
        _com_issue_errorex(E_FAIL, &supplies, IID_IUnknown);
    } catch (_com_error& e) {
        EXPECT_STREQ(static_cast<const char*>(e.Description()), "what failed");
    }
    // Taken: the thread has no record left.
    IErrorInfo* left = nullptr;
    // S_FALSE with a null result means the thread has no record.
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
    EXPECT_EQ(left, nullptr);

    record = MakeRecord(u"obj", u"not for you");
    SetErrorInfo(0, record);
    record->Release();
    try {
        // The silent object declines, so no record is attached even though one is waiting on the
        // thread.
        _com_issue_errorex(E_FAIL, &silent, IID_IUnknown);
    } catch (_com_error& e) {
        EXPECT_EQ(e.ErrorInfo(), nullptr);
        EXPECT_STREQ(static_cast<const char*>(e.Description()), "");
    }
    // Clears whatever record is still on the thread so that it cannot reach later tests.
    SetErrorInfo(0, nullptr);

    // With no object, _com_issue_error simply throws a _com_error.
    EXPECT_THROW(_com_issue_error(E_POINTER), _com_error);
}

} // namespace
