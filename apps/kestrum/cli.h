// Shared pieces of the kestrum command-line tool.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kestrum/kestrum.h"

namespace cli {

// Exit codes.
constexpr int kOk = 0;
constexpr int kFailed = 1; // the command could not do what was asked
constexpr int kUsage = 2;  // the command line itself is wrong

// Prints "kestrum: <message>" to standard error and returns the code.
int Fail(int code, const std::string& message);

// Positional arguments and --name value options of one command.
struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> flags;

    std::optional<std::string> Option(const std::string& name) const;
    bool Flag(const std::string& name) const;
};

// Splits the words after the command; options listed in valueOptions take a
// value, those in flagOptions stand alone. Unknown options are an error.
std::optional<Arguments> Parse(const std::vector<std::string>& words, const std::vector<std::string>& valueOptions,
                               const std::vector<std::string>& flagOptions, std::string* error);

// "icon", "cursor", ... to the type code, and back.
std::optional<DWORD> TypeFromName(const std::string& name);
std::string TypeName(DWORD type);
// The type whose usual file extension this is (".ico", ".jpg", ...).
std::optional<DWORD> TypeFromExtension(const std::string& path);

// An ID in decimal or 0x-prefixed hexadecimal.
std::optional<DWORD> ParseId(const std::string& text);
std::string FormatId(DWORD id);

// How long a command waits for another that holds a file it needs (a
// library being changed, a resource file being read) before it gives up
// and says so.
constexpr UINT kLockWaitMs = 30000;

// The message for a file the tool could not write, in the user's terms.
std::string WriteFailure(const CFileException& error);

// Writes bytes to OUT as a new version that replaces the old one in one
// step (an old OUT stays whole when anything fails); a message when it
// could not.
int WriteOutput(const std::string& out, const void* data, size_t size);
// Writes the item's bytes to OUT, as WriteOutput.
int SaveItemAs(CZELResItem& item, const std::string& out);

// True when both names lead to one existing file: the same name, another
// name of it, or a link to it.
bool SameFile(const std::string& a, const std::string& b);
// A message and kUsage when OUT is the input file (what says what it is:
// "the library"); kOk otherwise.
int RefuseOutputOnInput(const std::string& out, const std::string& input, const char* what);

// kOk when PATH names a regular file the command may read; otherwise a
// message (a pipe or a device is refused before anything reads from it).
int RequireRegularFile(const std::string& path);

// Reads the resource file PATH into item, to be added to STORE (what says
// what it is: "the library"). Only a regular file is read, and never the
// store itself. Reports why when it cannot and returns the exit code.
int ReadResource(const std::string& path, DWORD type, const std::string& store, const char* what, CZELResItem& item);

// Text from a file or database, made safe to print on a terminal: control
// characters show as '?'.
std::string Printable(const std::string& text);

int RunLib(const std::vector<std::string>& words);
int RunDb(const std::vector<std::string>& words);

} // namespace cli
