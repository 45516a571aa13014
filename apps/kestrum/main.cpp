// kestrum: work with resource library archives and shared resource databases
// from the command line.
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <string>
#include <vector>

#include "apps/kestrum/cli.h"

namespace {

// Qt's own warnings (a picture that does not decode, say) speak of Qt's
// insides, not of the user's files, and the tool's messages already say
// what failed: they go to the debug log with the framework's traces.
void ToDebugLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    OutputDebugStringA(message.toLocal8Bit().constData());
}

const char kUsageText[] =
    "usage:\n"
    "  kestrum lib list FILE\n"
    "  kestrum lib add FILE PATH --type TYPE [--name NAME] [--keyword KEYWORD]\n"
    "  kestrum lib extract FILE ID OUT\n"
    "  kestrum lib remove FILE ID\n"
    "  kestrum lib render FILE ID OUT.png [--size WxH] [--cut]\n"
    "  kestrum db init DATABASE\n"
    "  kestrum db add DATABASE PATH --type TYPE [--name NAME] [--keyword KEYWORD]\n"
    "  kestrum db list DATABASE [--type TYPE] [--keyword KEYWORD]\n"
    "  kestrum db export DATABASE ID OUT\n"
    "  kestrum db remove DATABASE ID\n"
    "  kestrum db import DATABASE DIR\n"
    "  kestrum db copy SOURCE TARGET\n"
    "TYPE is one of icon, cursor, image, gif, video, html, flash.\n"
    "A library FILE holds the archive of one resource library. A DATABASE is a\n"
    "shared resource database: a file (Resource.mdb), a data link file that\n"
    "names one, or a database on a PostgreSQL server, named by its URI\n"
    "(postgresql://user@host/database; the password comes from ~/.pgpass).\n";

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(ToDebugLog);
    InitKestrumDLL();
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        std::fputs(kUsageText, words.empty() ? stderr : stdout);
        return words.empty() ? cli::kUsage : cli::kOk;
    }
    std::string group = words[0];
    words.erase(words.begin());
    if (group == "lib")
        return cli::RunLib(words);
    if (group == "db")
        return cli::RunDb(words);
    std::fputs(kUsageText, stderr);
    return cli::Fail(cli::kUsage, "unknown command '" + group + "'");
}
