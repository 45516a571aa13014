#include "apps/kestrum-host/tour.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

#include "apps/kestrum-host/host_window.h"

namespace {

// Lets the window system show and paint what is pending.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class Tour {
public:
    Tour(HostWindow& window, const QString& dir) : m_window(window), m_dir(dir) {}

    // Saves what the widget shows as NAME.png and prints the file's path.
    bool Render(QWidget* pWidget, const QString& name)
    {
        Settle();
        const QString path = m_dir.absoluteFilePath(name + ".png");
        if (!pWidget->grab().save(path)) {
            std::fprintf(stderr, "kestrum-host: cannot write %s\n", qPrintable(path));
            m_bFailed = true;
            return false;
        }
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
        std::fflush(stdout);
        return true;
    }

    // Runs the finder of the type, rendering it (and any message box on the
    // way) and ending it with OK; then renders the main window.
    void Pick(DWORD dwType, const QString& name)
    {
        CAbstractFinder* pFinder = nullptr;
        m_window.SetFinderHook([&pFinder](CAbstractFinder& finder) { pFinder = &finder; });
        QTimer watch;
        int nBoxes = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                std::fprintf(stderr, "kestrum-host: the finder said: %s\n", qPrintable(box->text()));
                Render(box, QStringLiteral("%1_message_%2").arg(name).arg(++nBoxes));
                box->done(QMessageBox::Ok);
                return;
            }
            if (pFinder && pFinder->m_hWnd) {
                watch.stop();
                Render(modal, name);
                pFinder->EndDialog(IDOK);
            }
        });
        watch.start(50);
        m_window.Pick(dwType);
        m_window.SetFinderHook(nullptr);
        Render(&m_window, "main_window_" + name);
    }

    bool Failed() const { return m_bFailed; }

private:
    HostWindow& m_window;
    QDir m_dir;
    bool m_bFailed = false;
};

// The first resource of the type in the library; 0 for none.
DWORD FirstOfType(CZELKestrum& library, DWORD dwType)
{
    CZELResList* pList = library.GetResList();
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
        CZELResItem* pItem = pList->GetNext(pos);
        if (pItem->GetType() == dwType)
            return pItem->GetID();
    }
    return 0;
}

} // namespace

int RunTour(HostWindow& window, CHostDocument& document, const QString& dir)
{
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "kestrum-host: cannot make %s\n", qPrintable(dir));
        return 1;
    }
    Tour tour(window, dir);
    window.resize(560, 360);
    window.show();
    tour.Render(&window, "main_window");
    window.SetCurrent(FirstOfType(document.Library(), RESTYPE_ICON));
    tour.Pick(RESTYPE_ICON, "finder_icon");
    window.SetCurrent(FirstOfType(document.Library(), RESTYPE_IMAGE));
    tour.Pick(RESTYPE_IMAGE, "finder_image");
    window.close();
    return tour.Failed() ? 1 : 0;
}
