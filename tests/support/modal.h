// Answers the modal dialogs a test's code opens, from inside the test, as a
// person would: each handler gets the next modal widget that appears and
// acts on it (reads it, types, clicks). Handlers run in order, one for each
// new modal widget. Scripts nest: while a handler's own script lives (one
// that answers the dialogs the handler opens), only that innermost script
// answers, so an outer script's later handlers wait for the dialogs they
// were written for.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// The widget application of a test program: the one that runs, or a new one
// that lives to the end of the program. Its display name is the caption of
// the message boxes of a host without a CWinApp.
inline QApplication* TestApplication()
{
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return running;
    static int argc = 1;
    static char name[] = "afx_tests";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    app->setApplicationDisplayName("Host Application");
    return app;
}

class ModalScript {
public:
    using Handler = std::function<void(QWidget*)>;

    ModalScript()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
        Live().push_back(this);
    }
    ~ModalScript() { std::erase(Live(), this); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // The handler for the next modal widget to appear.
    ModalScript& Then(Handler handler)
    {
        m_handlers.push_back(std::move(handler));
        return *this;
    }

    // Every handler ran.
    bool Done() const { return m_handlers.empty(); }
    int Handled() const { return m_handled; }

private:
    void Poll()
    {
        // Restarted, the timer fires again while a handler runs, in the
        // event loop of the modal widget that handler opens (Qt does not
        // fire a timer again before its last timeout returns).
        m_timer.start(5);
        if (Live().back() != this)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || m_handlers.empty() || !modal->isVisible())
            return;
        m_last = modal;
        Handler handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        ++m_handled;
        // A person works in the window in front: its keys and mnemonics
        // reach it only once it is active.
        modal->activateWindow();
        if (!QTest::qWaitForWindowActive(modal, 1000) || !m_last)
            return;
        handler(modal);
    }

    // The scripts alive, the innermost last.
    static std::vector<ModalScript*>& Live()
    {
        static std::vector<ModalScript*> live;
        return live;
    }

    QTimer m_timer;
    std::deque<Handler> m_handlers;
    QPointer<QWidget> m_last;
    int m_handled = 0;
};

// Does what opens modal dialogs over the one a handler is working in (a
// click on Browse, on Save as), the handlers answering them in turn, and
// expects every handler to have been used when it returns. The handlers
// live only as long as the action: once the dialogs close, the window under
// them is not taken for a new one.
inline void Answering(const std::vector<ModalScript::Handler>& handlers, const std::function<void()>& action)
{
    ModalScript script;
    for (const ModalScript::Handler& handler : handlers)
        script.Then(handler);
    action();
    EXPECT_TRUE(script.Done()) << script.Handled() << " of " << handlers.size() << " dialogs were answered";
}

// What a message box showed.
struct SeenBox {
    std::string text;
    std::string title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<std::string> buttons;
};

// A handler that records the box and clicks the button with that text.
inline ModalScript::Handler ClickBoxButton(const QString& buttonText, SeenBox* seen = nullptr)
{
    return [buttonText, seen](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return;
        if (seen) {
            seen->text = box->text().toStdString();
            seen->title = box->windowTitle().toStdString();
            seen->icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                seen->buttons.push_back(b->text().remove('&').toStdString());
        }
        for (QAbstractButton* b : box->buttons()) {
            if (b->text().remove('&') == buttonText) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
    };
}

// A handler for a file dialog: types the path into its file name box and
// presses Enter, as a person would. Records the dialog's name filters.
inline ModalScript::Handler TypeFileName(const QString& path, QStringList* filters = nullptr)
{
    return [path, filters](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return;
        if (filters)
            *filters = dialog->nameFilters();
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!edit)
            return;
        // The box must have the focus as the path is typed, as it has when a
        // person types: the dialog selects what each typed part names, and
        // forgets the earlier parts only while the box has the focus (else
        // Enter would open the first part, a folder). A dialog over another
        // dialog may show before the window system has made it the active
        // one.
        dialog->activateWindow();
        if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 1000))
            return;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, path);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

// A handler that presses a key on the modal widget's focus (or on the
// widget itself).
inline ModalScript::Handler PressKey(Qt::Key key)
{
    return [key](QWidget* w) {
        QWidget* focus = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(focus, key);
    };
}
