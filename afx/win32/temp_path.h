// GetTempPath: the user's own temporary folder.
//
// On Windows the temporary folder belongs to the user; /tmp on Linux belongs
// to everyone, and a name that another user can guess there is a name they
// can plant first (a link to one of our files, a file they can read). So the
// folder is a private directory "afx-<uid>" under the first base that can
// hold one: $XDG_RUNTIME_DIR, then $TMPDIR, then /tmp (unset, empty or
// relative variables are skipped). It is created mode 0700 when missing; an
// existing one is used only if it is a real directory (not a symbolic link),
// owned by the effective user, open to no one else, and fully open to its
// owner. Otherwise the next base is tried.
//
// Where no base gives one (another user made "afx-<uid>" first, or put a
// link or a folder open to others at its name), the process makes a private
// folder of its own, "afx-<uid>-XXXXXX" with a name nobody can guess
// beforehand, under the first base that lets it, and uses it for as long as
// it stays private; the folder that was refused is never used. Making it is
// said once in the debug output.
//
// Files made inside it are still to be created without following links,
// readable only by the user, and as regular files: open them with
// CFile::osNoFollow (O_NOFOLLOW, a link planted at the name is refused),
// CFile::osPrivate (mode 0600) and CFile::osRegularOnly (a FIFO planted at
// the name is refused rather than waited on).
#pragma once

#include "afx/win32/types.h"

// Writes the folder's path, ending in '/', into the buffer and returns its
// length without the terminator. When the buffer is too small (or null),
// returns the size needed including the terminator and writes nothing.
// Returns 0 when no private folder can be had at all.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
#define GetTempPath GetTempPathA
