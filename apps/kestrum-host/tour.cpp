#include "apps/kestrum-host/tour.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "apps/kestrum-host/host_window.h"

namespace {

// Lets the window system show and paint what is pending.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A click of the left button at the point of the widget, as the mouse
// gives it.
void ClickAt(QWidget* pWidget, QPoint point)
{
    const QPointF local(point);
    const QPointF global(pWidget->mapToGlobal(point));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &release);
}

QPushButton* ButtonIn(QWidget* pWidget, const QString& text)
{
    for (QPushButton* button : pWidget->findChildren<QPushButton*>()) {
        if (button->text().remove('&') == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// "Gif animate" -> "gif_animate".
QString Slug(QString title)
{
    return title.toLower().replace(' ', '_');
}

class Tour {
public:
    Tour(HostWindow& window, const QString& dir) : m_window(window), m_dir(dir)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    }

    // Saves what the widget shows as NAME.png and prints the file's path.
    void Render(QWidget* pWidget, const QString& name)
    {
        Settle();
        const QString path = m_dir.absoluteFilePath(name + ".png");
        if (!pWidget->grab().save(path)) {
            std::fprintf(stderr, "kestrum-host: cannot write %s\n", qPrintable(path));
            m_bFailed = true;
            return;
        }
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
        std::fflush(stdout);
    }

    // Runs the action, which opens modal windows; each step acts on the next
    // one that shows, in order. Message boxes on the way are rendered and
    // closed. Every step must have run when the action returns.
    void Run(const QString& name, std::vector<std::function<void(QWidget*)>> steps, const std::function<void()>& action)
    {
        // A step may run a tour of its own (a dialog over a sheet): the outer
        // one goes on when it is done.
        const QString outerName = std::exchange(m_name, name);
        std::deque<std::function<void(QWidget*)>> outerSteps = std::exchange(m_steps, {steps.begin(), steps.end()});
        const int outerBoxes = std::exchange(m_nBoxes, 0);
        m_timer.start(50);
        action();
        if (!m_steps.empty()) {
            std::fprintf(stderr, "kestrum-host: %s: %zu windows did not show\n", qPrintable(name), m_steps.size());
            m_bFailed = true;
        }
        m_name = outerName;
        m_steps = std::move(outerSteps);
        m_nBoxes = outerBoxes;
        if (m_name.isEmpty())
            m_timer.stop();
    }

    // Renders every tab of the sheet with its first row selected, as
    // PREFIX_<n>_<title>; onTab runs on each tab after its picture.
    void RenderTabs(QWidget* pSheet, const QString& prefix, const std::function<void(int, QWidget*)>& onTab = {})
    {
        auto* tabs = pSheet->findChild<QTabWidget*>();
        if (!tabs) {
            m_bFailed = true;
            return;
        }
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            Settle();
            QWidget* page = tabs->currentWidget();
            if (auto* list = page->findChild<QAbstractItemView*>(); list && list->model()->rowCount() > 0) {
                list->setFocus();
                ClickAt(list->viewport(), list->visualRect(list->model()->index(0, 1)).center());
            }
            Render(pSheet, QStringLiteral("%1_%2_%3").arg(prefix).arg(i + 1).arg(Slug(tabs->tabText(i))));
            if (onTab)
                onTab(i, page);
        }
    }

    bool Failed() const { return m_bFailed; }
    HostWindow& Window() { return m_window; }

private:
    void Poll()
    {
        // Restarted, the timer fires again while a step runs, in the event
        // loop of the window that step opens.
        m_timer.start(50);
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        for (const QPointer<QWidget>& seen : m_seen) {
            if (seen == modal)
                return;
        }
        m_seen.emplace_back(modal);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            std::fprintf(stderr, "kestrum-host: %s: a box said: %s\n", qPrintable(m_name), qPrintable(box->text()));
            Render(box, QStringLiteral("%1_message_%2").arg(m_name).arg(++m_nBoxes));
            box->done(QMessageBox::Ok);
            return;
        }
        if (m_steps.empty())
            return;
        std::function<void(QWidget*)> step = std::move(m_steps.front());
        m_steps.pop_front();
        step(modal);
    }

    HostWindow& m_window;
    QDir m_dir;
    QTimer m_timer;
    QString m_name;
    std::deque<std::function<void(QWidget*)>> m_steps;
    std::vector<QPointer<QWidget>> m_seen;
    int m_nBoxes = 0;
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

void TourLocalSheet(Tour& tour)
{
    // On the Icon tab, Add... opens the item dialog: shown with a name and
    // keywords typed, then cancelled.
    const auto itemDialog = [&tour](QWidget* dialog) {
        const QList<QLineEdit*> boxes = dialog->findChildren<QLineEdit*>(); // name, keywords, file
        if (boxes.size() >= 2) {
            boxes[0]->setText(QObject::tr("New logo"));
            boxes[1]->setText(QObject::tr("brand blue round"));
        }
        tour.Render(dialog, "item_dialog");
        if (QPushButton* cancel = ButtonIn(dialog, "Cancel"))
            cancel->click();
    };
    const auto sheet = [&tour, itemDialog](QWidget* pSheet) {
        tour.RenderTabs(pSheet, "local_sheet", [&tour, itemDialog](int nTab, QWidget* page) {
            if (nTab != 0)
                return;
            if (QPushButton* add = ButtonIn(page, "Add..."))
                tour.Run("item_dialog", {itemDialog}, [add] { add->click(); });
        });
        if (QPushButton* cancel = ButtonIn(pSheet, "Cancel"))
            cancel->click();
    };
    tour.Run("local_sheet", {sheet}, [&tour] { tour.Window().EditLocalResources(); });
}

void TourSharedSheet(Tour& tour)
{
    const auto sheet = [&tour](QWidget* pSheet) {
        tour.RenderTabs(pSheet, "shared_sheet");
        if (QPushButton* close = ButtonIn(pSheet, "Close"))
            close->click();
    };
    tour.Run("shared_sheet", {sheet}, [&tour] { tour.Window().EditSharedDatabase(); });
}

// Runs the finder of the type, rendering it and ending it with OK; then
// renders the main window.
void TourFinder(Tour& tour, DWORD dwType, const QString& name)
{
    CAbstractFinder* pFinder = nullptr;
    tour.Window().SetFinderHook([&pFinder](CAbstractFinder& finder) { pFinder = &finder; });
    const auto finder = [&tour, &pFinder, name](QWidget* dialog) {
        tour.Render(dialog, "finder_" + name);
        if (pFinder)
            pFinder->EndDialog(IDOK);
    };
    tour.Run("finder_" + name, {finder}, [&tour, dwType] { tour.Window().Pick(dwType); });
    tour.Window().SetFinderHook(nullptr);
    tour.Render(&tour.Window(), "main_window_" + name + "_picked");
}

} // namespace

int RunTour(HostWindow& window, CHostDocument& document, const QString& dir)
{
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "kestrum-host: cannot make %s\n", qPrintable(dir));
        return 1;
    }
    Tour tour(window, dir);
    window.resize(620, 460);
    window.show();
    tour.Render(&window, "main_window");
    TourLocalSheet(tour);
    TourSharedSheet(tour);
    window.SetCurrent(FirstOfType(document.Library(), RESTYPE_ICON));
    TourFinder(tour, RESTYPE_ICON, "icon");
    window.SetCurrent(FirstOfType(document.Library(), RESTYPE_IMAGE));
    TourFinder(tour, RESTYPE_IMAGE, "image");
    window.close();
    return tour.Failed() ? 1 : 0;
}
