#pragma once

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "support/main_window_fixture.h"

using namespace heheng;

// The main window on the formula workbench, with helpers that act as the
// user does: the new-formula dialog, double-clicks on rows, typing.
class WorkbenchTest : public MainWindowTest {
protected:
    MainWindow& open_workbench(const QByteArray& ingredient_file = sample_ingredient_file()) {
        write_file(QStringLiteral("swyycf.txt"), ingredient_file);
        MainWindow& app = open_window();
        settle(500);  // start-up refresh and the first picker filter
        dialogs_->clear();
        return app;
    }

    QTableView* picker() { return find<QTableView>(QStringLiteral("formula_ingredient_tree")); }
    QTableView* lines_view() { return find<QTableView>(QStringLiteral("current_formula_tree")); }

    // Queues the answer of the new-formula dialog: types the name and
    // confirms; returns the error line shown, if any, through *error.
    void queue_new_formula(const QString& name, QString* error = nullptr) {
        dialogs_->handlers.push_back([name, error](QDialog* d) {
            auto* entry = d->findChild<QLineEdit*>(QStringLiteral("new_formula_entry"));
            entry->setText(name);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("new_formula_confirm")),
                              Qt::LeftButton);
            if (error) *error = d->findChild<QLabel*>(QStringLiteral("new_formula_error"))->text();
            return d->result();
        });
    }
    void create_formula(const QString& name) {
        queue_new_formula(name);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("new_formula_button")), Qt::LeftButton);
        reactivate();
    }
    // Gives the main window back the activation that a dialog took, so that
    // its shortcuts act again.
    void reactivate() {
        app_->activateWindow();
        QApplication::processEvents();
    }
    // Types any text key by key (press and release per character).
    static void type_text(QWidget* w, const QString& text) {
        for (QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    static void double_click_row(QTableView* view, int row) {
        const QPoint p = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    }
    static void click_row(QTableView* view, int row, Qt::KeyboardModifiers mods = {}) {
        const QPoint p = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, p);
    }
    static void click_heading(QTableView* view, int col) {
        QHeaderView* h = view->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, 5));
    }
    int picker_row_of(const QString& name) {
        return static_cast<int>(column_texts(picker(), 0).indexOf(name));
    }

    // Double-clicks the picker row of a food with an amount in the amount field.
    void add_by_double_click(const QString& food, const QString& amount) {
        find<QLineEdit>(QStringLiteral("amount_entry"))->setText(amount);
        const int row = picker_row_of(food);
        ASSERT_GE(row, 0) << food.toStdString();
        double_click_row(picker(), row);
    }

    // Types into the output-weight field (through its keystroke filter)
    // after clearing it, then presses Enter.
    void type_output_weight(const QString& keys) {
        QLineEdit* e = find<QLineEdit>(QStringLiteral("total_output_entry"));
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, keys);
        QTest::keyClick(e, Qt::Key_Return);
    }

    QStringList nutrition_rows() {
        QStringList out;
        auto* m = find<QTableView>(QStringLiteral("formula_nutrition_table"))->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + QLatin1Char('|') + m->index(r, 1).data().toString() +
                       QLatin1Char('|') + m->index(r, 2).data().toString();
        return out;
    }
};
