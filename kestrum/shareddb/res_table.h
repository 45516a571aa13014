// The table of a shared resource database: RESTABLE, its columns in the
// order the module reads them by position (row_item.h). The module never
// makes it; the command-line tool's db init does, and so do the tests and
// the benchmarks, all from this one text.
#pragma once

inline constexpr char kCreateResTableSql[] = "CREATE TABLE RESTABLE (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, "
                                              "TYPE INTEGER, KEYWORD TEXT, CONTENT BLOB)";
