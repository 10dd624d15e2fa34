// What a user waits for at the window: from the login to a usable main
// window with 100,000 foods and 2,000 formulas of 30 lines (budget 0.6 s),
// and the load of a stored 250-line formula into the workbench through the
// real load command until its tables are drawn (budget 100 ms).
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "app/ui/application_setup.h"
#include "app/ui/main_window.h"
#include "bench_memory.h"
#include "common/app_directory.h"
#include "common/backups.h"
#include "common/ui/dialogs.h"
#include "formula/formula_draft.h"
#include "formula/nutrients.h"
#include "ingredient_table_generator.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ingredient_table.h"
#include "library/formula_lines.h"
#include "library/formula_record.h"
#include "library/formula_store.h"
#include "library/ui/formula_commands.h"
#include "users/user_directory.h"

using namespace heheng;

namespace {

// The widget benchmarks need one application object for the whole process,
// on the offscreen platform unless another one is asked for.
QApplication& gui_application() {
    static int argc = 1;
    static char name[] = "heheng_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            // A desktop-sized screen: the offscreen platform's own is 800 x 800.
            static QTemporaryDir config_dir;
            const QString config = config_dir.filePath(QStringLiteral("screen.json"));
            QFile file(config);
            if (file.open(QIODevice::WriteOnly))
                file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            file.close();
            qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + config).toLocal8Bit());
        }
        auto* a = new QApplication(argc, argv);
        setup_application(*a);
        return a;
    }();
    return *app;
}

// Message boxes answer at once: every question with yes, unsaved work is
// not saved (the measured commands go on without writing).
class SilentDialogs : public Dialogs {
public:
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString&, const QString&) override {}
    void error(QWidget*, const QString&, const QString&) override {}
    bool question(QWidget*, const QString&, const QString&, bool) override { return true; }
    SaveAnswer save_question(QWidget*, const QString&, const QString&) override {
        return SaveAnswer::DontSave;
    }
    int choice(QWidget*, const QString&, const QString&, const QStringList& buttons) override {
        return static_cast<int>(buttons.size()) - 1;
    }
    std::optional<QString> get_text(QWidget*, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString open_file(QWidget*, const QString&, const QStringList&, const QString&) override {
        return QString();
    }
    QString save_file(QWidget*, const QString&, const QStringList&, const QString&, const QString&,
                      const QString&, bool) override {
        return QString();
    }
    int exec(QDialog*) override { return 0; }
};

// HEHENG_BENCH_FOODS and HEHENG_BENCH_FORMULAS give other sizes (1000000
// and 20000 for the largest the program is made for).
const int kFoods = bench_size("HEHENG_BENCH_FOODS", 100000);
const int kFormulas = bench_size("HEHENG_BENCH_FORMULAS", 2000);
constexpr int kLinesPerFormula = 30;
constexpr int kLongFormulaLines = 250;
const QString kLongFormula = QStringLiteral("长配方250");

// A stored formula whose lines are foods of the table, spread over all of it
// (so that each lookup of a food by name goes deep into the table).
JsonDocument formula_over(const IngredientTable& table, const QString& name, int lines, int offset) {
    std::vector<FormulaLine> formula;
    const size_t step = table.rows.size() / static_cast<size_t>(lines);
    for (int i = 0; i < lines; ++i) {
        const size_t row = (static_cast<size_t>(offset) + static_cast<size_t>(i) * step) % table.rows.size();
        FormulaLine line;
        line.raw = table.columns_text_copy(row);
        line.name = table.text(row, QStringLiteral("食物名称"));
        const double amount = 10.0 + i * 2.5;
        line.amount = Number::of_double(amount);
        line.result = calculate_nutrients(line.raw, amount);
        formula.push_back(std::move(line));
    }
    RecordInput in;
    in.name = name;
    in.lines = saved_lines(formula);
    in.output_weight_text = QStringLiteral("1000");
    in.current_user = QStringLiteral("admin");
    in.now = QStringLiteral("2025-03-01 09:30:15");
    return build_saved_record(in, QStringLiteral("用量(g)"), true);
}

// This program's path, for the run that writes the application directory.
QString& bench_program() {
    static QString path;
    return path;
}

}  // namespace

void remember_bench_program(const char* path) {
    bench_program() = QString::fromLocal8Bit(path);
}

// Writes the generated 100,000-food swyycf.txt and a formulas.txt of 2,000
// formulas of 30 lines plus one of 250 lines into `dir`; 0 when written.
int write_bench_app_dir(const char* dir) {
    const QDir target(QString::fromLocal8Bit(dir));
    const QByteArray table_bytes = generate_ingredient_file(kFoods);
    QFile file(target.filePath(QStringLiteral("swyycf.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(table_bytes) != table_bytes.size()) return 1;
    file.close();
    QString error;
    const auto table = parse_ingredient_file(table_bytes, &error);
    if (!table) return 1;
    FormulaStore store;
    for (int f = 0; f < kFormulas; ++f) {
        const QString name = QStringLiteral("配方%1").arg(f);
        store.put(name, formula_over(*table, name, kLinesPerFormula, f * 7));
    }
    store.put(kLongFormula, formula_over(*table, kLongFormula, kLongFormulaLines, 13));
    return save_formulas(target.filePath(QStringLiteral("formulas.txt")), store) ? 1 : 0;
}

namespace {

// An application directory with the files of write_bench_app_dir and a user
// store; it is the application directory while it lives. The files are
// written by another run of this program, so that the memory of making them
// is not in the heap that the measured start-up finds, as it is not when a
// user starts the program.
class BenchAppDir {
public:
    BenchAppDir() {
        if (QProcess::execute(bench_program(), {QStringLiteral("--write-bench-app-dir"), dir_.path()}) != 0)
            std::abort();
        set_app_directory_override(dir_.path());
        UserDirectory().ensure_default_admin();
        // A screen that passes the screen check (the offscreen one is smaller).
        MainWindow::set_screen_size_provider([] { return QSize(1920, 1080); });
    }
    ~BenchAppDir() {
        MainWindow::set_screen_size_provider(nullptr);
        set_app_directory_override(QString());
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

int row_count(QWidget* root, const QString& view_name) {
    auto* view = root->findChild<QTableView*>(view_name);
    return view && view->model() ? view->model()->rowCount() : -1;
}

// Runs the event loop until every posted event and due paint is handled.
void drain_events() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Runs the event loop until the window's picker shows every food of the
// table, then until nothing is pending.
void wait_for_picker_rows(QWidget* window) {
    while (row_count(window, QStringLiteral("formula_ingredient_tree")) < kFoods)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    drain_events();
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Login to a usable window: the window built for the logged-in account and
// shown maximised, the start-up refresh run (the ingredient view and the
// picker hold all 100,000 rows, the formula list all formulas) and the
// event queue drained. The start-up backups, which write the data files
// into the backup folder, run beside it: `peak_MB` is the peak when the
// window is usable, `peak_with_backups_MB` once the backups are written too.
void BM_LoginToMainWindow(benchmark::State& state) {
    gui_application();
    BenchAppDir dir;
    SilentDialogs silent;
    set_dialogs(&silent);
    double peak = 0;
    double peak_with_backups = 0;
    double settled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        release_free_memory();
        reset_peak_memory();
        state.ResumeTiming();
        auto window = std::make_unique<MainWindow>(QStringLiteral("admin"), QStringLiteral("admin"));
        window->showMaximized();
        // The start-up refresh fills the ingredient view and the picker 100 ms
        // after the window was built.
        while (row_count(window.get(), QStringLiteral("ingredient_tree")) < kFoods ||
               row_count(window.get(), QStringLiteral("formula_ingredient_tree")) < kFoods)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        drain_events();
        state.PauseTiming();
        peak = status_mb("VmHWM");
        wait_for_startup_backup();
        peak_with_backups = status_mb("VmHWM");
        release_free_memory();
        settled = status_mb("VmRSS");
        if (row_count(window.get(), QStringLiteral("formula_list_tree")) != kFormulas + 1) std::abort();
        window.reset();
        QDir(QDir(dir.path()).filePath(QStringLiteral("backups"))).removeRecursively();
        drain_events();
        state.ResumeTiming();
    }
    // The process's peak while the window was built, and its size once
    // the window stands (free heap pages given back).
    state.counters["peak_MB"] = peak;
    state.counters["peak_with_backups_MB"] = peak_with_backups;
    state.counters["settled_MB"] = settled;
    set_dialogs(nullptr);
}
BENCHMARK(BM_LoginToMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start-up backups of the data files (auto_backup on the calling
// thread): reading, checking, converting and writing both files into the
// backup folder, which the login runs beside the usable window.
void BM_StartupBackups(benchmark::State& state) {
    BenchAppDir dir;
    const QDir app(dir.path());
    const QString ingredients = app.filePath(QStringLiteral("swyycf.txt"));
    const QString formulas = app.filePath(QStringLiteral("formulas.txt"));
    const QString backups = app.filePath(QStringLiteral("backups"));
    for (auto _ : state) {
        if (!auto_backup(ingredients, formulas, backups)) state.SkipWithError("not written");
        state.PauseTiming();
        QDir(backups).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["MB"] =
        static_cast<double>(QFileInfo(ingredients).size() + QFileInfo(formulas).size()) / 1e6;
}
BENCHMARK(BM_StartupBackups)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loading the stored 250-line formula into an empty workbench through the
// load command, until its table and nutrition table are drawn. `paints`
// counts the paints of the current-formula table in one load.
void BM_LoadFormula250Lines(benchmark::State& state) {
    gui_application();
    BenchAppDir dir;
    SilentDialogs silent;
    set_dialogs(&silent);
    {
        MainWindow window(QStringLiteral("admin"), QStringLiteral("admin"));
        window.showMaximized();
        wait_for_picker_rows(&window);
        auto* commands = window.findChild<FormulaCommands*>(QStringLiteral("formula_commands"));
        auto* draft = window.findChild<heheng::FormulaDraft*>(QStringLiteral("formula_draft"));
        auto* table = window.findChild<QTableView*>(QStringLiteral("current_formula_tree"));
        if (!commands || !draft || !table) std::abort();
        PaintCounter counter;
        table->viewport()->installEventFilter(&counter);
        int paints = 0;
        for (auto _ : state) {
            counter.paints = 0;
            commands->load_formula(kLongFormula);
            drain_events();
            paints = counter.paints;
            state.PauseTiming();
            if (table->model()->rowCount() != kLongFormulaLines) std::abort();
            draft->start_new(QStringLiteral("空"));
            draft->update_totals();
            drain_events();
            state.ResumeTiming();
        }
        state.counters["paints"] = paints;
        table->viewport()->removeEventFilter(&counter);
    }
    set_dialogs(nullptr);
}
BENCHMARK(BM_LoadFormula250Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

// A return to the formula tab from the ingredient tab, the table file
// unchanged: from the switch until the re-read of the table has run (after
// the tab's 10 ms timer) and the picker shows its rows again.
void BM_FormulaTabReturn(benchmark::State& state) {
    gui_application();
    BenchAppDir dir;
    SilentDialogs silent;
    set_dialogs(&silent);
    {
        MainWindow window(QStringLiteral("admin"), QStringLiteral("admin"));
        window.showMaximized();
        wait_for_picker_rows(&window);
        auto* tabs = window.findChild<QTabWidget*>();
        auto* repository = window.findChild<IngredientRepository*>(QStringLiteral("ingredient_repository"));
        if (!tabs || !repository) std::abort();
        int reloads = 0;
        QObject::connect(repository, &IngredientRepository::table_replaced, [&] { ++reloads; });
        for (auto _ : state) {
            state.PauseTiming();
            tabs->setCurrentIndex(0);
            drain_events();
            const int before = reloads;
            state.ResumeTiming();
            tabs->setCurrentIndex(1);
            while (reloads == before) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            drain_events();
        }
        state.counters["kept"] = repository->table_kept();
    }
    set_dialogs(nullptr);
}
BENCHMARK(BM_FormulaTabReturn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
