#include "app/ui/startup.h"

#include <QApplication>

#include "app/ui/heheng_app.h"

int run_start_sequence(QApplication& app) {
    // Until the login window exists the main window opens for the
    // administrator account.
    HeHengApp window(QStringLiteral("admin"), QStringLiteral("admin"));
    window.showMaximized();
    return app.exec();
}
