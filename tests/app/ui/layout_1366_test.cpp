#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>

#include "support/main_window_fixture.h"

using namespace heheng;

// On the smallest screen the program accepts, unmaximised, every column of
// the current formula is in view and no heading of it or of the picker is cut.
TEST_F(MainWindowTest, AtTheSmallestScreenEveryCurrentFormulaColumnAndHeadingIsWhole) {
    MainWindow& app = open_window();
    app.showNormal();
    app.resize(1366, 728);
    find<QTabWidget>(QStringLiteral("notebook"))->setCurrentIndex(1);
    settle(200);
    auto whole_headings = [](QTableView* view) {
        QHeaderView* header = view->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            const QString heading = view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(heading))
                << heading.toStdString();
        }
    };
    QTableView* lines = find<QTableView>(QStringLiteral("current_formula_tree"));
    int total = 0;
    for (int c = 0; c < lines->horizontalHeader()->count(); ++c)
        total += lines->horizontalHeader()->sectionSize(c);
    EXPECT_LE(total, lines->viewport()->width());
    whole_headings(lines);
    whole_headings(find<QTableView>(QStringLiteral("formula_ingredient_tree")));
}
