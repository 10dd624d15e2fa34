#include "app/ui/startup.h"

#include <QApplication>

#include "app/ui/heheng_app.h"
#include "formula/nrv_verification.h"

int run_start_sequence(QApplication& app) {
    verify_nrv_calculation();
    // Until the login window exists the main window opens for the
    // administrator account.
    HeHengApp window(QStringLiteral("admin"), QStringLiteral("admin"));
    window.showMaximized();
    return app.exec();
}
