/*
 * Runs application objects through AfxWinMain: one whose InitInstance shows a box and a modal
 * dialog and then fails, one whose main window ends the event loop, one that leaves a window open,
 * and none at all. Each test checks AfxWinMain's result, the names the application takes from the
 * program path, and whether a widget application made for the run goes away with it.
 */
#include "afx/ui/win_app.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "afx/ui/dialog.h"
#include "afx/ui/message_box.h"
#include "tests/afx/ui/sample_dialogs.h"
#include "tests/support/modal.h"

namespace {

// The m_pszExeName the test expects, "resource-host", is this path's last part without its
// extension.
char g_exe[] = "/opt/host/bin/resource-host.bin";
char* g_argv[] = {g_exe, nullptr};

// A dialog application, as a host written the MFC way is.
class CDialogApp : public CWinApp {
public:
    using CWinApp::CWinApp;

    bool m_bHadApplication = false;
    INT_PTR m_nDialogResult = 0;
    SeenBox m_box;

    BOOL InitInstance() override
    {
        m_bHadApplication = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        sample::Resources resources;
        ModalScript script;
        // The first step clicks OK on the "Ready" box and records its title and text in m_box; the
        // second presses Escape in the dialog, so DoModal returns IDCANCEL.
        script.Then(ClickBoxButton("OK", &m_box)).Then(PressKey(Qt::Key_Escape));
        AfxMessageBox("Ready");
        CDialog dlg(sample::IDD_SAMPLE);
        m_pMainWnd = &dlg;
        m_nDialogResult = dlg.DoModal();
        // With InitInstance failing, the run ends here, and AfxWinMain returns ExitInstance's 5,
        // as the first test expects.
        return FALSE;
    }
    int ExitInstance() override { return 5; }
};

// An application with a main window that runs the event loop.
class CWindowApp : public CWinApp {
public:
    CWnd m_main;

    BOOL InitInstance() override
    {
        if (!m_main.Create(nullptr, "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0))
            return FALSE;
        m_pMainWnd = &m_main;
        // Destroying the main window after 10 ms ends the event loop, and AfxWinMain then returns
        // 0.
        QTimer::singleShot(10, [this] { m_main.DestroyWindow(); });
        return TRUE;
    }
};

// A window object that outlives the widget application AfxWinMain made for
// it, as a static application object's member does.
class CLingeringApp : public CWinApp {
public:
    CWnd m_window;

    BOOL InitInstance() override
    {
        m_window.Create(nullptr, "Left open", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0);
        return FALSE;
    }
};

TEST(WinApp, AfxWinMainRunsTheApplicationObjectOnTheWidgetApplication)
{
    QCoreApplication* before = QCoreApplication::instance();
    {
        CDialogApp app("Resource Host");
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxWinMain(1, g_argv), 5);
        EXPECT_TRUE(app.m_bHadApplication);
        EXPECT_EQ(app.m_nDialogResult, IDCANCEL);
        EXPECT_EQ(app.m_box.title, "Resource Host") << "the application's name captions its boxes";
        EXPECT_EQ(app.m_box.text, "Ready");
        EXPECT_STREQ(app.m_pszExeName, "resource-host");
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    // A widget application that ran before runs on; one made for the
    // application object is gone.
    EXPECT_EQ(QCoreApplication::instance(), before);

    CWindowApp windowed;
    EXPECT_EQ(AfxWinMain(1, g_argv), 0) << "the event loop ends with the main window";
    EXPECT_STREQ(windowed.m_pszAppName, "resource-host") << "named after the program";
    EXPECT_EQ(windowed.m_main.m_hWnd, nullptr);
    EXPECT_EQ(QCoreApplication::instance(), before);
}

TEST(WinApp, WindowsLeftOpenGoWithTheWidgetApplicationAfxWinMainMade)
{
    // Whether a widget application already exists decides whether AfxWinMain makes one, and so
    // whether the window left open is destroyed with it.
    bool made = QCoreApplication::instance() == nullptr;
    CLingeringApp app;
    EXPECT_EQ(AfxWinMain(1, g_argv), 0);
    if (made)
        EXPECT_EQ(app.m_window.m_hWnd, nullptr) << "destroyed with the application";
    else
        EXPECT_TRUE(IsWindow(app.m_window.m_hWnd)) << "the host's application runs on, and so does the window";
}

TEST(WinApp, WithoutAnApplicationObjectThereIsNothingToRun)
{
    ASSERT_EQ(AfxGetApp(), nullptr);
    // With no CWinApp object alive, the result is -1.
    EXPECT_EQ(AfxWinMain(1, g_argv), -1);
}

} // namespace
