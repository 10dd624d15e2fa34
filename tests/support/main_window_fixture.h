#pragma once

#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

#include "app/ui/caps_lock_letter_filter.h"
#include "app/ui/main_window.h"
#include "formula/formula_draft.h"
#include "formula/ui/workbench_tab.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ui/ingredient_tab.h"
#include "ingredients/ui/log_tab.h"
#include "library/formula_library.h"
#include "library/ui/formula_commands.h"
#include "support/ui_fixture.h"
#include "users/ui/user_tab.h"

using namespace heheng;

// A main window built in a fresh application directory, for an account of
// the given role, on a 1920 × 1080 screen.
class MainWindowTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window (after the test has put its data files in place).
    MainWindow& open_window(const QString& user = QStringLiteral("admin"),
                            const QString& role = QStringLiteral("admin"));
    // Lets the window's start-up timers run (silent refresh, screen check,
    // picker refill).
    void settle(int ms = 600);
    // Texts of one column of a view, top to bottom.
    static QStringList column_texts(QTableView* view, int column);
    // Appends a line to the formula being edited as it stands, without a
    // redraw (states that an import can leave, such as a food listed twice).
    static void append_line(heheng::FormulaDraft& draft, FormulaLine line);
    // The window's tabs.
    IngredientTab& ingredient_tab() { return *find<IngredientTab>(QStringLiteral("ingredients_page")); }
    WorkbenchTab& workbench() { return *find<WorkbenchTab>(QStringLiteral("formula_page")); }
    // The formula being edited.
    heheng::FormulaDraft& draft() { return *find<heheng::FormulaDraft>(QStringLiteral("formula_draft")); }
    UserTab& user_tab() { return *find<UserTab>(QStringLiteral("user_page")); }
    LogTab& log_tab() { return *find<LogTab>(QStringLiteral("log_page")); }
    // The window's ingredient table and its file.
    heheng::IngredientRepository& repository() {
        return *find<heheng::IngredientRepository>(QStringLiteral("ingredient_repository"));
    }
    // The window's formula commands.
    FormulaCommands& commands() { return *find<FormulaCommands>(QStringLiteral("formula_commands")); }
    // The window's stored formulas and their file.
    heheng::FormulaLibrary& library() {
        return *find<heheng::FormulaLibrary>(QStringLiteral("formula_library"));
    }
    // Changes one field of a food's records and writes the table through
    // the repository, as a modification does before the formulas using the
    // food follow.
    void change_field(const QString& food_name, const QString& column, const QString& text);
    template <typename T>
    T* find(const QString& name) {
        T* w = app_->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << "no widget " << name.toStdString();
        return w;
    }

    std::unique_ptr<MainWindow> app_;
};
