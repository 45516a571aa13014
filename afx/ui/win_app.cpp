#include "afx/ui/win_app.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "afx/ui/qt_text_p.h"
#include "afx/ui/window_handles_p.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

CWinApp* g_pApp = nullptr;

// The executable's name without its folder and extension.
CString ExeNameOf(const char* lpszPath)
{
    CString path(lpszPath ? lpszPath : "");
    CString name = path.Mid(path.ReverseFind('/') + 1);
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

} // namespace

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_pszAppName(nullptr), m_pszExeName(nullptr), m_pMainWnd(nullptr), m_strAppName(lpszAppName), m_nExitCode(0)
{
    if (lpszAppName)
        m_pszAppName = m_strAppName;
    // One application object per process; a second one is not the
    // application.
    if (!g_pApp)
        g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    QWidget* mainWindow = afx::internal::WidgetOf(m_pMainWnd);
    if (mainWindow && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The application ends with its main window, closed or destroyed.
        QObject::connect(mainWindow, &QObject::destroyed, qApp, [] { QCoreApplication::quit(); });
        m_nExitCode = QApplication::exec();
    }
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return m_nExitCode;
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

LPCSTR AfxGetAppName()
{
    if (g_pApp && g_pApp->m_pszAppName)
        return g_pApp->m_pszAppName;
    static CString displayName;
    displayName = qGuiApp ? afx::internal::ToAnsi(QGuiApplication::applicationDisplayName()) : CString();
    return displayName;
}

int AfxWinMain(int argc, char* argv[])
{
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "AfxWinMain: the program has no CWinApp object\n");
        return -1;
    }
    std::unique_ptr<QApplication> ownApplication;
    if (!QCoreApplication::instance())
        ownApplication = std::make_unique<QApplication>(argc, argv);

    app->m_strExeName = ExeNameOf(argc > 0 ? argv[0] : nullptr);
    app->m_pszExeName = app->m_strExeName;
    if (!app->m_pszAppName) {
        app->m_strAppName = app->m_strExeName;
        app->m_pszAppName = app->m_strAppName;
    }
    int code = app->InitInstance() ? app->Run() : app->ExitInstance();
    // The main window object lived in InitInstance, or is gone with its
    // window.
    app->m_pMainWnd = nullptr;
    if (ownApplication) {
        // The windows go with the application they were made on: those
        // destroyed on the way out, and those left open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        afx::internal::DestroyAllWindows();
        ownApplication.reset();
    }
    return code;
}
