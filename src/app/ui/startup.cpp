/*
 * Runs the program from the calculation check through the login to the event loop, and returns 0
 * without a main window when the login gives no user.
 */
#include "app/ui/startup.h"

#include <QApplication>

#include "app/ui/main_window.h"
#include "formula/nrv_verification.h"
#include "users/ui/login_window.h"
#include "users/user_directory.h"

namespace heheng {

int run_start_sequence(QApplication& app) {
    verify_nrv_calculation();
    LoginWindow::Result login;
    {
        UserDirectory users;
        users.ensure_default_admin();
        // The window holds a pointer to users, so it is declared later and destroyed first.
        LoginWindow window(&users);
        login = window.run();
    }
    if (!login.login_success || !login.current_user) return 0;
    MainWindow main_window(login.current_user->username, login.current_user->role);
    main_window.showMaximized();
    return app.exec();
}

}  // namespace heheng
