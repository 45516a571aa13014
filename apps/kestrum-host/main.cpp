// The sample host: a Qt application that uses the module as any host does.
//
//     kestrum-host [DOCUMENT]            the main window, on DOCUMENT
//     kestrum-host --tour DIR [DOCUMENT] renders the main window, both
//                                        editing sheets on every tab, the
//                                        item dialog and the finders to PNG
//                                        files in DIR, on the offscreen
//                                        platform, and prints their paths
//
// DOCUMENT is a file holding a local library; one that does not exist yet
// is made, with sample resources. Without it the document is untitled, with
// the samples. The editors and the finders also use the Resource.mdb
// beside this program, which the first run makes, with samples of its own.
#include <QApplication>
#include <QFileInfo>

#include <cstdio>

#include "afx/afxwin.h"
#include "afx/win32/codepage.h"
#include "apps/kestrum-host/host_database.h"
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

void Complain(const QString& text, bool bShowBox)
{
    std::fprintf(stderr, "kestrum-host: %s\n", qPrintable(text));
    if (bShowBox)
        AfxMessageBox(AfxWideToMultiByte(text.toStdU16String()).c_str(), MB_OK | MB_ICONERROR);
}

// The document the host starts with. A file that cannot be read is left as
// it is, and the host goes on with an untitled, empty document.
void StartDocument(CHostDocument& document, const QString& path, bool bShowBoxes)
{
    QString error;
    if (path.isEmpty()) {
        document.New(true);
    } else if (QFileInfo::exists(path)) {
        if (!document.Open(path, &error)) {
            document.New(false);
            Complain(QObject::tr("%1\nThe file was left as it is.").arg(error), bShowBoxes);
        }
    } else {
        document.New(true);
        if (!document.SaveAs(path, &error))
            Complain(error, bShowBoxes);
    }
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

    const QString databaseNote = EnsureSharedDatabase(DatabaseBesideProgram());
    if (!databaseNote.isEmpty())
        std::fprintf(stderr, "kestrum-host: no shared database: %s\n", qPrintable(databaseNote));

    CHostDocument document;
    StartDocument(document, args.document, !args.tour);
    HostWindow window(document, databaseNote);
    if (args.tour)
        return RunTour(window, document, args.tourDir);
    window.show();
    return app.exec();
}
