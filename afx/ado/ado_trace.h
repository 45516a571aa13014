// A window on what the ADO objects ask of the database engine, for
// diagnostics and tests: every SQL statement as it starts to run, every
// opening of a stored value of an SQLite file for streaming ("blob
// <table>.<column>"), and every statement prepared on a server ("prepare
// <statement>"). On a server each event is one round trip.
#pragma once

#include <functional>

// Receives each event, on the thread that runs the statement.
using AfxAdoTrace = std::function<void(const char* pszEvent)>;

// Installs the receiver for the whole process (an empty function removes
// it) and returns the previous one. Safe to call while other threads run
// statements.
AfxAdoTrace AfxAdoSetTrace(AfxAdoTrace trace);
