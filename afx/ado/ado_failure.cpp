/*
 * Turns the objects' failures into thrown AdoFailure values, each an HRESULT with a UTF-8
 * description, and, where a call leaves an object, into the thread's COM error record and a
 * _com_error. ADO's own error numbers get ADO's standard wording through StandardDescription. The
 * Fail helpers give each failure that either engine may meet one fixed text, naming a database or
 * table through Quoted. AdoRaise is the last step, reached from AdoCall's catch handlers.
 */
#include "afx/ado/ado_failure_p.h"

#include "afx/win32/codepage.h"

namespace afx::internal {

namespace {

// Gives the standard ADO text for each error number the header declares; a number outside the
// switch gets an empty description, which AdoRaise still records.
const char* StandardDescription(ErrorValueEnum error)
{
    switch (error) {
    case adErrInvalidArgument:
        return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
    case adErrNoCurrentRecord:
        return "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
               "current record.";
    case adErrIllegalOperation:
        return "Operation is not allowed in this context.";
    case adErrFeatureNotAvailable:
        return "Object or provider is not capable of performing requested operation.";
    case adErrItemNotFound:
        return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case adErrDataConversion:
        return "Application uses a value of the wrong type for the current operation.";
    case adErrObjectClosed:
        return "Operation is not allowed when the object is closed.";
    case adErrObjectOpen:
        return "Operation is not allowed when the object is open.";
    case adErrProviderNotFound:
        return "Provider cannot be found. It may not be properly installed.";
    case adErrInvalidConnection:
        return "The connection cannot be used to perform this operation. It is either closed or invalid in this "
               "context.";
    }
    return "";
}

} // namespace

void AdoFail(ErrorValueEnum error)
{
    // The number becomes an HRESULT of the control facility: adErrItemNotFound (3265, 0xCC1) is
    // thrown as 0x800A0CC1.
    throw AdoFailure{AdoErrorToHResult(error), StandardDescription(error)};
}

void AdoFail(ErrorValueEnum error, std::string description)
{
    throw AdoFailure{AdoErrorToHResult(error), std::move(description)};
}

// For codes that are not ADO numbers (E_FAIL, E_ACCESSDENIED, DB_E_NOTABLE); the code is thrown
// unchanged.
void AdoFail(HRESULT hr, std::string description)
{
    throw AdoFailure{hr, std::move(description)};
}

void FailReadOnly()
{
    // E_FAIL with a fixed text, so a write refused as read-only reads the same over either engine.
    AdoFail(E_FAIL, "Cannot update. Database or object is read-only.");
}

void FailLocked(const std::string& display)
{
    AdoFail(E_FAIL, "The database " + Quoted(display) + " stayed locked by another connection; try again later.");
}

void FailAccessDenied(const std::string& display, const std::string& detail)
{
    AdoFail(E_ACCESSDENIED, "Access to the database " + Quoted(display) + " is denied (" + detail + ").");
}

void FailDiskFull(const std::string& display)
{
    AdoFail(E_FAIL, "The disk is full: could not write to " + Quoted(display) + ".");
}

void FailTooLarge()
{
    AdoFail(E_FAIL, "The value is too large to be stored.");
}

void FailBrokenRule(const std::string& detail)
{
    AdoFail(E_FAIL, "The change breaks a rule of the table: " + detail + ".");
}

void FailOutOfMemory()
{
    AdoFail(E_OUTOFMEMORY, "Not enough memory to complete the operation.");
}

void FailNoTable(const std::string& name)
{
    AdoFail(DB_E_NOTABLE, "Cannot find the table " + Quoted(name) + " in the database.");
}

void FailNoRowKeys(const std::string& table)
{
    // Thrown with ADO's feature-not-available number, but with this text rather than the standard
    // one.
    AdoFail(adErrFeatureNotAvailable, "The table " + Quoted(table) + " has no row keys to move by.");
}

void FailRecordChanged()
{
    AdoFail(E_FAIL, "The record changed while its data was being read.");
}

void FailTransactionOpen()
{
    AdoFail(adErrIllegalOperation, "A transaction is already open on this connection.");
}

void FailNoTransaction()
{
    AdoFail(adErrIllegalOperation, "No transaction is open on this connection.");
}

void FailPasswordInText()
{
    AdoFail(adErrInvalidArgument, "The connection text holds a password. A server's password belongs in ~/.pgpass "
                                  "or PGPASSWORD, never in a connection text or a data link file.");
}

// Quoted("Orders") gives 'Orders'; the name is copied between the quotes as it stands.
std::string Quoted(const std::string& name)
{
    return "'" + name + "'";
}

void AdoRaise(IUnknown* self, REFIID riid, const AdoFailure& failure)
{
    // A record left by an earlier failure must not travel with this one.
    SetErrorInfo(0, nullptr);
    ICreateErrorInfo* create = nullptr;
    // If no record object can be made, the failure is still raised below, only without a
    // description.
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
        try {
            create->SetGUID(riid);
            // Source and description are stored as UTF-16 converted from UTF-8, so a description
            // with non-ASCII text keeps it.
            create->SetSource(AfxMultiByteToWide(AFX_ADO_ERROR_SOURCE, CP_UTF8).c_str());
            create->SetDescription(AfxMultiByteToWide(failure.description, CP_UTF8).c_str());
            IErrorInfo* info = nullptr;
            if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
                SetErrorInfo(0, info);
                info->Release();
            }
        } catch (const std::bad_alloc&) {
            // The error goes out without its record.
        }
        create->Release();
    }
    // Throws _com_error with the code; passing self and riid lets it pick up the record just set,
    // since AdoObject answers S_OK from InterfaceSupportsErrorInfo for its own interface.
    _com_issue_errorex(failure.hr, self, riid);
}

} // namespace afx::internal
