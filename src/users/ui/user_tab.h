#pragma once

#include <QWidget>

#include "users/session.h"

class QTableView;

namespace heheng {

class TextRowsModel;
class UserDirectory;

// The user management tab: the accounts the logged-in user may see, and the
// commands to add and delete accounts (administrators) and to change a
// password. The list is filled when the tab is built, by "🔄 刷新列表" and
// whenever the directory has written a change that the list shows.
class UserTab : public QWidget {
    Q_OBJECT

public:
    UserTab(UserDirectory* directory, Session session, QWidget* parent = nullptr);

    void refresh_user_list();
    void show_add_user_dialog();
    void delete_selected_user();
    void show_change_password_dialog();

private:
    UserDirectory* directory_;
    Session session_;
    QTableView* user_view_ = nullptr;
    TextRowsModel* user_model_ = nullptr;
};

}  // namespace heheng
