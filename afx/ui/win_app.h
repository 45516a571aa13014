// The application object of a host written the MFC way.
//
// A host that has a QApplication of its own keeps it and needs none of this:
// the framework's dialogs run on whatever widget application runs. A host
// written the MFC way derives its application from CWinApp, makes one
// object of it, and hands main over to AfxWinMain:
//
//     class CHostApp : public CWinApp {
//     public:
//         CHostApp() : CWinApp("Resource Host") {}
//         BOOL InitInstance() override
//         {
//             CHostDialog dlg;
//             m_pMainWnd = &dlg;
//             dlg.DoModal();
//             return FALSE; // a dialog application ends with its dialog
//         }
//     };
//
//     CHostApp theApp;
//
//     int main(int argc, char* argv[]) { return AfxWinMain(argc, argv); }
//
// The application's name (m_pszAppName) is the caption of its message boxes.
#pragma once

#include "afx/core/string.h"
#include "afx/ui/message_map.h"

class CWnd;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The process's one application object. A null name takes the
    // executable's name when AfxWinMain starts.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // Starts the application: FALSE ends it (ExitInstance) without running
    // the event loop.
    virtual BOOL InitInstance();
    // Runs the event loop until the main window is closed or destroyed (or
    // the last window closes); then ExitInstance. Without a main window
    // there is nothing to run: ExitInstance at once.
    virtual int Run();
    // The process's exit code: the event loop's, or 0 when none ran.
    virtual int ExitInstance();

    LPCSTR m_pszAppName;
    LPCSTR m_pszExeName;
    CWnd* m_pMainWnd;

private:
    friend int AfxWinMain(int argc, char* argv[]);
    CString m_strAppName;
    CString m_strExeName;
    int m_nExitCode;
};

// The application object, or null when the host has none.
CWinApp* AfxGetApp();
// Its main window, or null.
CWnd* AfxGetMainWnd();
// The application's name: the CWinApp's, else the widget application's
// display name, else empty.
LPCSTR AfxGetAppName();

// Runs the application object: makes the widget application (unless one
// runs already, which is kept), InitInstance, Run or ExitInstance, and
// returns the exit code; the widget application it made is gone when it
// returns. -1 without an application object.
int AfxWinMain(int argc, char* argv[]);
