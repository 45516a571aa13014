// The test program's one QApplication, made on first use. Tests run on the
// offscreen platform (the test environment sets QT_QPA_PLATFORM); message
// boxes take the host application's name as their caption.
#pragma once

#include <QApplication>

inline QApplication* TestApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char name[] = "afx_tests";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    app->setApplicationDisplayName("Host Application");
    return app;
}
