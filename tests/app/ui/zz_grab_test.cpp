/*
 * Opens the main window on sample ingredients and saves pictures of its pages, and of the dialogs
 * for adding and modifying an ingredient, as PNG files in the folder that GRAB_DIR names.
 */
#include <QDialog>
#include <QDir>
#include <QItemSelectionModel>
#include <QProgressDialog>
#include <QTableView>

#include "support/main_window_fixture.h"

using namespace heheng;

class GrabTest : public MainWindowTest {};

TEST_F(GrabTest, Grab) {
    const QString out = QString::fromUtf8(qgetenv("GRAB_DIR"));
    QDir().mkpath(out);
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    open_window();
    settle(700);
    app_->grab().save(out + QStringLiteral("/workbench.png"));
    auto* nb = find<QTabWidget>(QStringLiteral("notebook"));
    nb->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    settle(100);
    app_->grab().save(out + QStringLiteral("/ingredients.png"));
    // The handler is queued before add_ingredient is called, so that it is there when the dialog
    // opens. It saves the picture and answers 0, the value of QDialog::Rejected.
    dialogs_->handlers.push_back([out](QDialog* d) {
        d->grab().save(out + QStringLiteral("/add.png"));
        return 0;
    });
    ingredient_tab().add_ingredient();
    auto* view = find<QTableView>(QStringLiteral("ingredient_tree"));
    // Modifying needs a chosen ingredient: this selects the second row, across all its columns.
    view->selectionModel()->select(view->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs_->handlers.push_back([out](QDialog* d) {
        d->grab().save(out + QStringLiteral("/modify.png"));
        return 0;
    });
    ingredient_tab().modify_ingredient();
    nb->setCurrentIndex(2);
    settle(50);
    app_->grab().save(out + QStringLiteral("/log.png"));
}
