// The shared database of the sample host: the Resource.mdb beside the
// program, which the module's editing pages and finders read and write.
#pragma once

#include <QString>

// Where it is: beside this program.
QString DatabaseBesideProgram();

// On the first run there is none: makes one, seeded with the database's
// samples (a few resources of every type), complete before it appears
// under its name, and never in place of one that another program made
// meanwhile. Returns an empty text when there is a database there (made
// now or before), else why there is none.
QString EnsureSharedDatabase(const QString& path);
