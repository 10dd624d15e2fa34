#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTabBar>
#include <QVBoxLayout>
#include <functional>

#include "common/ui/notebook.h"

using namespace heheng;

namespace {

// A tab widget with two pages in a main window, as the program has it; the
// first page holds a label whose text and minimum width the steps change,
// above another label.
struct Pages {
    explicit Pages(QTabWidget* tabs) : tabs(tabs) {
        auto* central = new QWidget(&window);
        auto* outer = new QVBoxLayout(central);
        tabs->setParent(central);
        outer->addWidget(tabs);
        window.setCentralWidget(central);
        auto* first = new QWidget;
        auto* layout = new QVBoxLayout(first);
        label = new QLabel(QStringLiteral("短"), first);
        still = new QLabel(QStringLiteral("不动"), first);
        layout->addWidget(label);
        layout->addWidget(still);
        layout->addStretch(1);
        tabs->addTab(first, QStringLiteral("第一页"));
        tabs->addTab(new QWidget, QStringLiteral("第二页"));
        window.resize(600, 400);
        window.show();
        QApplication::processEvents();
    }
    QMainWindow window;
    QTabWidget* tabs;
    QLabel* label;
    QLabel* still;
};

}  // namespace

// The notebook lays out its tab bar and pages exactly as a plain tab widget
// does, through changes inside a page, of the tab bar and of its size.
TEST(Notebook, LaysOutAsAPlainTabWidgetDoes) {
    Pages plain(new QTabWidget);
    Pages notebook(new Notebook);
    const struct {
        const char* what;
        std::function<void(Pages&)> change;
    } steps[] = {
        {"longer label text", [](Pages& p) { p.label->setText(QStringLiteral("一段长得多的标签文字")); }},
        {"page wider than the notebook", [](Pages& p) { p.label->setMinimumWidth(700); }},
        {"page narrower again", [](Pages& p) { p.label->setMinimumWidth(0); }},
        {"longer tab text", [](Pages& p) { p.tabs->setTabText(0, QStringLiteral("第一页的长标题文字")); }},
        {"window resized", [](Pages& p) { p.window.resize(800, 500); }},
        {"other page shown", [](Pages& p) { p.tabs->setCurrentIndex(1); }},
        {"first page shown", [](Pages& p) { p.tabs->setCurrentIndex(0); }},
    };
    for (const auto& step : steps) {
        step.change(plain);
        step.change(notebook);
        QApplication::processEvents();
        EXPECT_EQ(notebook.tabs->tabBar()->geometry(), plain.tabs->tabBar()->geometry()) << step.what;
        EXPECT_EQ(notebook.tabs->widget(0)->geometry(), plain.tabs->widget(0)->geometry()) << step.what;
        EXPECT_EQ(notebook.tabs->widget(1)->geometry(), plain.tabs->widget(1)->geometry()) << step.what;
        EXPECT_EQ(notebook.label->geometry(), plain.label->geometry()) << step.what;
        EXPECT_EQ(notebook.still->geometry(), plain.still->geometry()) << step.what;
        EXPECT_EQ(notebook.tabs->minimumSizeHint(), plain.tabs->minimumSizeHint()) << step.what;
        EXPECT_EQ(notebook.tabs->sizeHint(), plain.tabs->sizeHint()) << step.what;
    }
}
