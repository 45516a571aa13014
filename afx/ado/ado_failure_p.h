// Framework-internal: how the ADO objects fail.
//
// Inside the objects a failure travels as an AdoFailure; where a call leaves
// an object it becomes the thread's error record and a _com_error, so every
// failure a caller sees carries a description.
#pragma once

#include <new>
#include <string>

#include "afx/ado/ado.h"

namespace afx::internal {

struct AdoFailure {
    HRESULT hr;
    std::string description; // UTF-8
};

// ADO's own error with its standard description.
[[noreturn]] void AdoFail(ErrorValueEnum error);
[[noreturn]] void AdoFail(ErrorValueEnum error, std::string description);
[[noreturn]] void AdoFail(HRESULT hr, std::string description);

// Failures that every engine may meet, in the words every engine uses for
// them. display names the database as its user named it (never with a
// password).
[[noreturn]] void FailReadOnly();
[[noreturn]] void FailLocked(const std::string& display);
[[noreturn]] void FailAccessDenied(const std::string& display, const std::string& detail);
[[noreturn]] void FailDiskFull(const std::string& display);
[[noreturn]] void FailTooLarge();
[[noreturn]] void FailBrokenRule(const std::string& detail);
[[noreturn]] void FailOutOfMemory();
[[noreturn]] void FailNoTable(const std::string& name);
[[noreturn]] void FailNoRowKeys(const std::string& table);
[[noreturn]] void FailRecordChanged();
// BeginTrans with a transaction open; CommitTrans or RollbackTrans without one.
[[noreturn]] void FailTransactionOpen();
[[noreturn]] void FailNoTransaction();
// A connection text that holds a password, which is never shown.
[[noreturn]] void FailPasswordInText();
// A name in the texts of failures: 'name'.
std::string Quoted(const std::string& name);

// Leaves the error record for the failure and raises it as self's failure
// of interface riid.
[[noreturn]] void AdoRaise(IUnknown* self, REFIID riid, const AdoFailure& failure);

// Runs body, turning the failures it raises into _com_error.
template <class Body>
auto AdoCall(IUnknown* self, REFIID riid, Body&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const AdoFailure& failure) {
        AdoRaise(self, riid, failure);
    } catch (const std::bad_alloc&) {
        AdoRaise(self, riid, AdoFailure{E_OUTOFMEMORY, "Not enough memory to complete the operation."});
    }
}

} // namespace afx::internal
