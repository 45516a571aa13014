// The shell's program launch.
#pragma once

#include "afx/win32/types.h"
#include "afx/win32/window_styles.h"

// The show commands (SW_) are the windows' (afx/win32/window_styles.h).
// Windows hands them to the started program's first window; programs here
// place their own windows, so the launch takes them and passes them on to
// no one.

// ShellExecute's results of 32 and below: why nothing was started.
#define SE_ERR_OOM 8 // no memory, or no process could be made
#define SE_ERR_FNF 2 // the program does not exist
#define SE_ERR_PNF 3 // the working directory does not exist
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_BADFORMAT 11 // the file is no program this system can run
#define SE_ERR_NOASSOC 31   // an operation other than "open"

// Starts the program lpFile for the operation "open" (lpOperation null or
// "open", in any case) and returns at once, without waiting for it. The
// program is started directly, with no shell in between: lpParameters, when
// not empty, reaches it as one argument, exactly as given. Windows would
// split a command line at blanks; here a path with blanks arrives whole,
// and nothing in it is interpreted. lpFile is a path (relative to the
// current folder when it does not start with '/') or, without any '/', a
// name looked up on PATH. The program starts in lpDirectory when that is
// neither null nor empty, otherwise in the current folder, in a session of
// its own, with standard input from /dev/null and the caller's other open
// files closed; it is nobody's child here, so it never lingers as a zombie
// of the caller. hwnd and nShowCmd are not used.
//
// Returns a value above 32 once the program runs, or an SE_ERR_ value (32
// or below) when it could not be started.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        int nShowCmd);
#define ShellExecute ShellExecuteA
