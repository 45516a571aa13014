// The sample host: a Qt application that uses the module as any host does.
//
//     kestrum-host [DOCUMENT]            the main window, on DOCUMENT
//     kestrum-host --tour DIR [DOCUMENT] renders the main window and the
//                                        finders to PNG files in DIR, on the
//                                        offscreen platform, and prints
//                                        their paths
//
// DOCUMENT is a file holding a local library; one that does not exist is
// made, with sample resources. Without it the document is untitled. The
// finders also list the rows of the Resource.mdb beside this program.
#include <QApplication>
#include <QStringList>

#include <cstdio>

#include "afx/afxwin.h"
#include "afx/win32/codepage.h"
#include "apps/kestrum-host/host_document.h"
#include "apps/kestrum-host/host_window.h"
#include "apps/kestrum-host/tour.h"
#include "kestrum/kestrum.h"

namespace {

struct Arguments {
    QString document;
    QString tourDir;
    bool tour = false;
    bool valid = true;
};

Arguments Parse(int argc, char* argv[])
{
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--tour" && i + 1 < argc) {
            args.tour = true;
            args.tourDir = QString::fromLocal8Bit(argv[++i]);
        } else if (!arg.startsWith("-") && args.document.isEmpty()) {
            args.document = arg;
        } else {
            args.valid = false;
        }
    }
    return args;
}

} // namespace

int main(int argc, char* argv[])
{
    const Arguments args = Parse(argc, argv);
    if (!args.valid) {
        std::fprintf(stderr, "usage: kestrum-host [--tour DIR] [DOCUMENT]\n");
        return 2;
    }
    if (args.tour)
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the tour needs no display

    QApplication app(argc, argv);
    app.setApplicationDisplayName("Kestrum Host"); // the caption of message boxes
    InitKestrumDLL();

    CHostDocument document;
    QString error;
    if (!document.OpenOrCreate(args.document, &error)) {
        // The file stays as it is; the host goes on with an untitled document.
        std::fprintf(stderr, "kestrum-host: %s\n", qPrintable(error));
        if (!args.tour)
            AfxMessageBox(AfxWideToMultiByte(error.toStdU16String()).c_str(), MB_OK | MB_ICONERROR);
    }
    HostWindow window(document);
    if (args.tour)
        return RunTour(window, document, args.tourDir);
    window.show();
    return app.exec();
}
