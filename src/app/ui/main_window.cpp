#include "app/ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/ui/caps_lock_letter_filter.h"
#include "app/ui/conflict_questions.h"
#include "app/ui/lock_wait_notice.h"
#include "app/ui/shared_file_watch.h"
#include "app/ui/workbench_wiring.h"
#include "common/app_directory.h"
#include "common/backups.h"
#include "common/console.h"
#include "common/ui/dialogs.h"
#include "common/ui/notebook.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "formula/formula_draft.h"
#include "formula/rounding_stage.h"
#include "formula/ui/workbench_tab.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/modification_log.h"
#include "ingredients/ui/ingredient_tab.h"
#include "ingredients/ui/log_tab.h"
#include "library/formula_library.h"
#include "library/formula_lines.h"
#include "library/formula_store.h"
#include "library/ui/change_impact_dialog.h"
#include "library/ui/formula_commands.h"
#include "library/ui/saved_formula_list.h"
#include "library/ui/semi_finished_commands.h"
#include "library/ui/stored_formula_notice.h"
#include "users/ui/user_tab.h"
#include "users/user_directory.h"

namespace heheng {

namespace {

// The title label in setup_ui spells out the same text again behind an emoji, so a new title has
// to be entered in both places.
const QString kWindowTitle = QStringLiteral("禾衡 - 食品营养成分辅助计算软件 V2.0.0");

// Returned by reference so that the setter and the reader share one object; it is built on first
// use and so does not depend on static initialisation order. An empty function means that the real
// screen is asked.
std::function<QSize()>& screen_size_provider() {
    static std::function<QSize()> provider;
    return provider;
}

// Throws when Qt reports no primary screen; check_screen_resolution catches that. QScreen::size
// counts device-independent pixels, so a 1920 x 1080 screen scaled to 150% answers 1280 x 720.
QSize current_screen_size() {
    if (screen_size_provider()) return screen_size_provider()();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw std::runtime_error("no screen");
    return screen->size();
}

// The head of the warning about a data file that cannot be read: what it
// is, its path and the reason, then an empty line.
QString unreadable_data_file_head(const QString& what, const QString& path, const QString& error) {
    return what + QStringLiteral("无法读取：\n") + QDir::toNativeSeparators(path) +
           QStringLiteral("\n原因: ") + error + QStringLiteral("\n\n");
}

// The whole warning: the head, what became of its data (`outcome`, ending in
// "；") and that it is set aside before it is overwritten.
QString unreadable_data_file_text(const QString& what, const QString& path, const QString& error,
                                  const QString& outcome) {
    return unreadable_data_file_head(what, path, error) + outcome +
           QStringLiteral("下次保存前，该文件会先另存一份。");
}

// A strip of a fixed height across the window, its background set through
// its objectName, holding one label in a vertical layout with `top` pixels
// above it.
void add_bar(QVBoxLayout* outer, QWidget* central, const char* name, int height, const QString& background,
             int top, QLabel* label, Qt::Alignment alignment) {
    auto* bar = new QWidget(central);
    bar->setObjectName(QLatin1String(name));
    bar->setFixedHeight(height);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral("#%1 { background-color: %2; }").arg(QLatin1String(name), background));
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, top, 0, 0);
    label->setParent(bar);
    label->setAlignment(alignment);
    layout->addWidget(label);
    outer->addWidget(bar);
}

// The title bar and the hint bar above the notebook.
void add_title_bars(QVBoxLayout* outer, QWidget* central) {
    auto* title = make_label(QStringLiteral("🥗 禾衡 - 食品营养成分辅助计算软件 V2.0.0"),
                             theme::font(20, true), QStringLiteral("white"));
    title->setObjectName(QStringLiteral("title_label"));
    add_bar(outer, central, "title_bar", 60, theme::navy(), 15, title, Qt::AlignHCenter | Qt::AlignTop);
    auto* hint =
        make_label(QStringLiteral("💡 快捷键: F5刷新 | Ctrl+S保存 | Ctrl+N添加食材 | Delete删除 | 双击行修改"),
                   theme::font(9), theme::dark_grey());
    hint->setObjectName(QStringLiteral("hint_label"));
    add_bar(outer, central, "hint_bar", 30, theme::cloud(), 0, hint, Qt::AlignCenter);
}

}  // namespace

void MainWindow::set_screen_size_provider(std::function<QSize()> provider) {
    screen_size_provider() = std::move(provider);
}

MainWindow::MainWindow(const QString& username, const QString& role, QWidget* parent)
    : QMainWindow(parent), session_(username, role) {
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(kWindowTitle);
    setWindowState(Qt::WindowMaximized);
    set_window_icon();

    const QDir dir(get_app_directory());
    const QString log_file = dir.filePath(QStringLiteral("modification_log.txt"));
    const QString backup_dir = dir.filePath(QStringLiteral("backups"));
    build_models(dir, log_file);
    if (!QDir().mkpath(backup_dir)) console_line(QStringLiteral("创建备份文件夹失败: ") + backup_dir);

    setup_ui(log_file);
    build_shared_folder();
    load_at_start();
    ensure_log_file_exists(log_file);
    // The log as start-up leaves it is what the log tab has to follow from.
    shared_file_watch_->follow_log(log_file);
    bind_shortcuts();
    // The start-up backups are written beside the usable window, each file
    // read again a piece at a time; a write of a data file waits for them.
    start_auto_backup(ingredient_repository_->file(), formula_library_->file(), backup_dir,
                      formula_library_->label_settings().file());
    QTimer::singleShot(500, this, [this] { check_screen_resolution(); });
}

// The program does not end before its start-up backups are written.
MainWindow::~MainWindow() {
    wait_for_startup_backup();
}

void MainWindow::set_window_icon() {
    const QString icon_path = app_file_path(QStringLiteral("岚石图标.ico"));
    if (!QFileInfo::exists(icon_path)) return;
    QIcon icon(icon_path);
    if (icon.isNull())
        console_line(QStringLiteral("设置主窗口图标失败: ") + QStringLiteral("无法读取图标文件 ") +
                     icon_path);
    else
        setWindowIcon(icon);
}

namespace {

// What a change does to the labels, shown in the library's change-impact
// dialog; true saves.
bool confirm_label_changes(QWidget* parent, const QString& food_name,
                           const std::vector<FormulaImpact>& impacts) {
    ChangeImpactDialog dialog(food_name, impacts, parent);
    return dialogs().exec(&dialog) == QDialog::Accepted;
}

}  // namespace

void MainWindow::build_models(const QDir& dir, const QString& log_file) {
    ingredient_repository_ =
        new IngredientRepository(dir.filePath(QStringLiteral("swyycf.txt")), log_file, this);
    formula_library_ = new FormulaLibrary(dir.filePath(QStringLiteral("formulas.txt")), this);
    // A write over a table file that could not be read says where its
    // original was kept.
    connect(ingredient_repository_, &IngredientRepository::unreadable_file_set_aside, this,
            [this](const QString& copy) {
                dialogs().warning(this, QStringLiteral("警告"),
                                  QStringLiteral("食材数据文件无法读取，写入前原文件已另存为：\n") +
                                      QDir::toNativeSeparators(copy));
            });
    refresh_ingredients_timer_ = new QTimer(this);
    refresh_ingredients_timer_->setSingleShot(true);
    refresh_ingredients_timer_->setInterval(10);
    connect(refresh_ingredients_timer_, &QTimer::timeout, this, [this] { load_and_refresh_ingredients(); });

    draft_ = new FormulaDraft(this);
    draft_->setObjectName(QStringLiteral("formula_draft"));
    draft_->set_rounding_stage(installation_rounding_stage());
    user_directory_ = new UserDirectory(this);
    user_directory_->setObjectName(QStringLiteral("user_directory"));

    formula_commands_ =
        new FormulaCommands(draft_, formula_library_, ingredient_repository_, session_.user_name(), this);
    semi_finished_ = new SemiFinishedCommands(ingredient_repository_, formula_library_, draft_,
                                              session_.user_name(), this);
    semi_finished_->set_confirmation(confirm_label_changes);
    formula_commands_->set_semi_finished(semi_finished_);
}

void MainWindow::build_shared_folder() {
    conflict_questions_ = new ConflictQuestions(ingredient_repository_, formula_library_, this);
    lock_wait_notice_ = new LockWaitNotice(this);
    shared_file_watch_ = new SharedFileWatch(
        ingredient_repository_, formula_library_, user_directory_->file(),
        [this] { return lock_wait_notice_->waiting() || conflict_questions_->asking(); }, this);
    // Another copy's changes of foods show in the views (a query applied in
    // the ingredient tab stays applied); those of the stored formulas show
    // through the library's own signals.
    connect(ingredient_repository_, &IngredientRepository::changed_elsewhere, ingredient_tab_,
            &IngredientTab::show_table_read_again);
    connect(shared_file_watch_, &SharedFileWatch::users_changed, user_tab_, &UserTab::refresh_user_list);
    connect(shared_file_watch_, &SharedFileWatch::log_changed, log_tab_, &LogTab::show_log_file);
    // Once the command that asked is over, the views show what the file holds.
    connect(conflict_questions_, &ConflictQuestions::answered, shared_file_watch_, &SharedFileWatch::check,
            Qt::QueuedConnection);
}

void MainWindow::load_at_start() {
    // One file after the other, each file's bytes let go once it is loaded:
    // both loads work on several threads already, and the table's bytes are
    // not held while the store is built.
    const QString ingredients_error =
        ingredient_repository_->load(read_file_contents(ingredient_repository_->file()));
    const QString formulas_error =
        formula_library_->load(read_file_contents(formula_library_->file()),
                               read_file_contents(formula_library_->label_settings().file()));
    // The view and the picker show the table that was read 100 ms after the
    // window was built, as a silent refresh; a table that could not be read
    // stays empty.
    if (ingredients_error.isEmpty()) QTimer::singleShot(100, this, [this] { show_ingredient_table(); });
    // A data file that could not be read is told once the window stands:
    // the ingredient table first (with the conversion of another encoding
    // offered), then the formula store.
    if (ingredients_error.isEmpty() && formulas_error.isEmpty()) return;
    const QString formulas_text =
        formulas_error.isEmpty()
            ? QString()
            : unreadable_data_file_text(QStringLiteral("配方数据文件"), formula_library_->file(),
                                        formulas_error, QStringLiteral("配方列表暂为空；"));
    QTimer::singleShot(0, this, [this, ingredients_error, formulas_text] {
        if (!ingredients_error.isEmpty()) report_unreadable_table_at_start(ingredients_error);
        if (!formulas_text.isEmpty()) dialogs().warning(this, QStringLiteral("警告"), formulas_text);
    });
}

void MainWindow::setup_ui(const QString& log_file) {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    add_title_bars(outer, central);

    auto* notebook_holder = new QWidget(central);
    auto* nb_layout = new QVBoxLayout(notebook_holder);
    nb_layout->setContentsMargins(10, 5, 10, 5);
    notebook_ = new Notebook(notebook_holder);
    notebook_->setObjectName(QStringLiteral("notebook"));
    nb_layout->addWidget(notebook_);
    outer->addWidget(notebook_holder, 1);
    setCentralWidget(central);
    build_tabs(log_file);

    // The workbench is shown first; the data are read after the tabs stand,
    // so this first change of tab reads nothing.
    notebook_->setCurrentWidget(workbench_tab_);
    connect(notebook_, &QTabWidget::currentChanged, this, [this](int index) { on_tab_changed(index); });
}

namespace {

// The label preview's access to the library: the stored formulas' label
// settings (kept only for a formula that is stored) and the stored formulas
// as loading them shows them.
LabelPreviewContext label_preview_context(FormulaLibrary* library, const IngredientRepository* ingredients) {
    LabelPreviewContext context;
    context.settings = [library](const QString& name) { return library->label_settings().settings(name); };
    context.save_settings = [library](const QString& name,
                                      const LabelSettings& settings) -> std::optional<QString> {
        if (!library->store().contains(name)) return std::nullopt;
        return library->label_settings().put(name, settings);
    };
    context.formula_names = [library] { return library->store().names(); };
    context.formula = [library, ingredients](const QString& name) -> std::optional<StoredFormulaLines> {
        const JsonValue* record = library->store().get(name);
        if (!record) return std::nullopt;
        LoadedFormula loaded = loaded_formula(*record, ingredients->table());
        return StoredFormulaLines{std::move(loaded.lines), loaded.input_total_text,
                                  loaded.output_weight_text};
    };
    return context;
}

}  // namespace

void MainWindow::build_tabs(const QString& log_file) {
    // The modify dialog shows what a change does to the labels in the
    // library's change-impact dialog.
    ingredient_tab_ = new IngredientTab(ingredient_repository_, &formula_library_->store(), draft_, session_,
                                        confirm_label_changes, notebook_);
    ingredient_tab_->set_impact_addition(
        [this](std::vector<FormulaImpact>* impacts, const QString& food_name, const FieldMap& new_values) {
            semi_finished_->add_chain_to_impacts(impacts, food_name, new_values);
        });
    connect(semi_finished_, &SemiFinishedCommands::food_added, ingredient_tab_,
            &IngredientTab::update_query_dropdowns);
    ingredient_tab_->set_label_settings_of(
        [this](const QString& name) { return formula_library_->label_settings().settings(name); });
    notebook_->addTab(ingredient_tab_, QStringLiteral("📊 食材数据管理"));
    connect(ingredient_tab_, &IngredientTab::table_shown, this,
            [this] { workbench_tab_->picker_table_replaced(); });
    connect(ingredient_tab_, &IngredientTab::ingredient_modified, this, [this](const QString& food_name) {
        formula_commands_->update_formulas_with_updated_ingredient(food_name);
    });
    connect(ingredient_tab_, &IngredientTab::refresh_requested, this, [this] { refresh_data(false); });

    auto* formula_list = new SavedFormulaList(formula_library_);
    workbench_tab_ =
        new WorkbenchTab(draft_, ingredient_repository_, with_notice_above(formula_list), notebook_);
    wire_workbench(workbench_tab_, formula_list, formula_commands_);
    connect(workbench_tab_, &WorkbenchTab::set_semi_finished_requested, semi_finished_,
            &SemiFinishedCommands::set_as_semi_finished);
    connect(workbench_tab_, &WorkbenchTab::open_formula_requested, formula_commands_,
            &FormulaCommands::load_formula);
    workbench_tab_->set_label_preview_context(
        label_preview_context(formula_library_, ingredient_repository_));
    notebook_->addTab(workbench_tab_, QStringLiteral("📝 配方制作"));

    log_tab_ = new LogTab(log_file, session_, notebook_);
    notebook_->addTab(log_tab_, QStringLiteral("📋 修改日志"));
    connect(log_tab_, &LogTab::show_requested, this, [this] { notebook_->setCurrentWidget(log_tab_); });
    connect(ingredient_tab_, &IngredientTab::log_requested, this,
            [this] { log_tab_->view_modification_log(); });

    user_tab_ = new UserTab(user_directory_, session_, notebook_);
    notebook_->addTab(user_tab_, QStringLiteral("👤 用户管理"));
}

QWidget* MainWindow::with_notice_above(QWidget* formula_list) {
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new StoredFormulaNotice(formula_commands_, holder));
    layout->addWidget(formula_list, 1);
    return holder;
}

void MainWindow::on_tab_changed(int index) {
    if (!notebook_ || !workbench_tab_ || notebook_->widget(index) != workbench_tab_) return;
    refresh_formula_ingredients();
    workbench_tab_->refresh_formula_on_focus();
}

void MainWindow::bind_shortcuts() {
    auto bind = [this](const QKeySequence& keys, const QString& name, std::function<void()> action) {
        auto* s = new QShortcut(keys, this);
        s->setObjectName(name);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [action = std::move(action)] { action(); });
    };
    bind(QKeySequence(Qt::Key_F5), QStringLiteral("shortcut_f5"), [this] { refresh_data(false); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("shortcut_save"), [this] { save_all_data(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("shortcut_add_ingredient"),
         [this] { workbench_tab_->add_ingredient_to_formula(); });
    bind(QKeySequence(Qt::Key_Delete), QStringLiteral("shortcut_delete"), [this] { delete_selected(); });
    qApp->installEventFilter(new CapsLockLetterFilter(this));
}

void MainWindow::delete_selected() {
    // One press runs the delete command of the current tab once.
    QWidget* page = notebook_ ? notebook_->currentWidget() : nullptr;
    if (!page) return;
    if (page == ingredient_tab_) {
        ingredient_tab_->delete_ingredient();
        return;
    }
    if (page == workbench_tab_) {
        workbench_tab_->delete_formula_ingredient();
        return;
    }
}

bool MainWindow::on_close() {
    if (closing_) return true;
    // Unsaved changes of the formula being edited are saved or left as the
    // user answers; cancelling, or a save that failed, keeps the window open.
    if (!formula_commands_->resolve_unsaved_draft()) return false;
    closing_ = true;
    console_line(QStringLiteral("[主程序] 正在关闭程序..."));
    QCoreApplication::quit();
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    wait_for_startup_backup();
    if (on_close())
        event->accept();
    else
        event->ignore();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && shared_file_watch_)
        shared_file_watch_->check();
}

void MainWindow::check_screen_resolution() {
    QSize size;
    try {
        size = current_screen_size();
    } catch (const std::exception& e) {
        console_line(QStringLiteral("[分辨率检测] 检测屏幕分辨率时出错: ") + QString::fromUtf8(e.what()));
        // With an unknown size no warning is shown.
        return;
    }
    const int w = size.width();
    const int h = size.height();
    // Both sides must reach the limit: 1366 x 768 passes, while 1280 x 1024 is warned about
    // because of its width alone.
    if (w >= 1366 && h >= 768) return;
    const QStringList lines = {
        QStringLiteral("当前屏幕分辨率：%1 x %2").arg(w).arg(h),
        QStringLiteral("推荐分辨率：1366 x 768 或更高"),
        QString(),
        QStringLiteral("⚠️ "
                       "检测到您的屏幕尺寸低于推荐标准，可能会影响部分界面的显示效果。"),
        QString(),
        QStringLiteral("💡 建议方案："),
        QStringLiteral("1. 尝试调整显示器的分辨率设置（在系统显示设置中）"),
        QStringLiteral("2. 如硬件支持，升级到更高分辨率的显示器"),
        QStringLiteral("3. 调整窗口大小以适应当前屏幕"),
    };
    dialogs().warning(this, QStringLiteral("屏幕分辨率提示"), lines.join(QLatin1Char('\n')));
    console_line(QStringLiteral("[分辨率检测] 当前分辨率: %1x%2，低于推荐标准 1366x768").arg(w).arg(h));
}

// ---- the data loads and writes that span both data files ----

MainWindow::DataLoadErrors MainWindow::load_data() {
    DataLoadErrors errors;
    errors.ingredients = ingredient_repository_->load();
    errors.formulas = load_formulas();
    return errors;
}

void MainWindow::show_ingredient_table() {
    ingredient_tab_->update_ingredient_tree();
    ingredient_tab_->update_query_dropdowns();
}

bool MainWindow::offer_table_conversion() {
    const std::optional<ForeignEncodedTable>& convertible = ingredient_repository_->convertible();
    if (!convertible) return false;
    const QString encoding = convertible->encoding;
    // The question names the file it is about.
    if (!dialogs().question(
            this, QStringLiteral("确认"),
            QStringLiteral("食材数据文件：") + QDir::toNativeSeparators(ingredient_repository_->file()) +
                QStringLiteral("\n此文件不是 UTF-8 编码，是否按 %1 读取并转换？").arg(encoding)))
        return false;
    QString copy;
    QString error;
    const bool converted = ingredient_repository_->convert(&copy, &error);
    if (copy.isEmpty()) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("转换失败: ") + error);
        return false;
    }
    show_ingredient_table();
    const QString kept = QStringLiteral("原文件已另存为：\n") + QDir::toNativeSeparators(copy);
    if (converted)
        dialogs().information(
            this, QStringLiteral("成功"),
            QStringLiteral("食材数据文件已按 %1 读取并转换为 UTF-8 编码。\n").arg(encoding) + kept);
    else
        dialogs().error(this, QStringLiteral("错误"),
                        QStringLiteral("转换后的食材数据未能写入: ") + error + QLatin1Char('\n') + kept);
    return true;
}

void MainWindow::report_unreadable_table_at_start(const QString& error) {
    if (offer_table_conversion()) return;
    // The table stays empty and the next save writes it over the file: the
    // file is set aside now, so that the box can say where it is.
    QString copy;
    QString aside_error;
    QString outcome;
    if (!ingredient_repository_->set_aside_unreadable_file(&copy, &aside_error))
        outcome =
            QStringLiteral("食材数据暂为空；原文件未能另存（%1），保存数据前会再次另存，另存不成功则不写入。")
                .arg(aside_error);
    else if (copy.isEmpty())
        outcome = QStringLiteral("食材数据暂为空。");
    else
        outcome = QStringLiteral("食材数据暂为空，保存数据时会覆盖该文件；原文件已另存为：\n") +
                  QDir::toNativeSeparators(copy);
    dialogs().warning(
        this, QStringLiteral("警告"),
        unreadable_data_file_head(QStringLiteral("食材数据文件"), ingredient_repository_->file(), error) +
            outcome);
}

void MainWindow::refresh_data(bool silent) {
    const DataLoadErrors errors = load_data();
    // A table that could not be read again is shown as it was.
    bool table_read = errors.ingredients.isEmpty();
    if (table_read) show_ingredient_table();
    if (silent) return;
    if (!table_read) table_read = offer_table_conversion();
    if (!table_read)
        dialogs().warning(this, QStringLiteral("警告"),
                          unreadable_data_file_text(
                              QStringLiteral("食材数据文件"), ingredient_repository_->file(),
                              errors.ingredients, QStringLiteral("食材数据未刷新，程序中的数据保持不变；")));
    if (!errors.formulas.isEmpty())
        dialogs().warning(this, QStringLiteral("警告"),
                          unreadable_data_file_text(
                              QStringLiteral("配方数据文件"), formula_library_->file(), errors.formulas,
                              QStringLiteral("配方数据未刷新，程序中的数据保持不变；")));
    if (table_read && errors.formulas.isEmpty())
        dialogs().information(this, QStringLiteral("成功"), QStringLiteral("数据已刷新!"));
}

void MainWindow::save_all_data() {
    // Save-all writes without a per-write copy; a file that could not be
    // read is still set aside first.
    QString error;
    if (!ingredient_repository_->write(&error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("保存失败: ") + error);
        return;
    }
    // The formula store shows its own error box; no success after it.
    if (!save_formulas()) return;
    if (!draft_->has_unsaved_changes()) {
        dialogs().information(this, QStringLiteral("成功"), QStringLiteral("所有数据已保存!"));
        return;
    }
    // The formula being edited is not part of either file: the box says so
    // and offers its own save.
    if (dialogs().question(this, QStringLiteral("确认"),
                           QStringLiteral("食材数据和配方库已保存。\n") +
                               formula_commands_->unsaved_draft_text() + QStringLiteral("，是否现在保存？")))
        formula_commands_->save_current_formula();
}

void MainWindow::refresh_formula_ingredients() {
    // A new request replaces a pending one.
    refresh_ingredients_timer_->start();
}

void MainWindow::load_and_refresh_ingredients() {
    // Not while a command waits for a lock or asks about a conflict.
    if (shared_file_watch_->postponed()) {
        refresh_ingredients_timer_->start();
        return;
    }
    // The ingredient view shows rows of the table by position: when the file
    // brought other contents, those positions mean other records (or none),
    // so the view then shows the new table, once: another copy's change of
    // records has shown it already.
    bool shown = false;
    const QMetaObject::Connection shown_elsewhere = connect(
        ingredient_repository_, &IngredientRepository::changed_elsewhere, this, [&shown] { shown = true; });
    const bool contents_changed = ingredient_repository_->reload();
    disconnect(shown_elsewhere);
    workbench_tab_->clear_picker_search();
    if (contents_changed) {
        if (!shown) ingredient_tab_->update_ingredient_tree();  // the picker follows it
    } else if (ingredient_repository_->table_kept()) {
        workbench_tab_->picker_table_kept();
    } else {
        workbench_tab_->picker_table_replaced();
    }
    workbench_tab_->filter_formula_ingredients();
}

QString MainWindow::load_formulas() {
    return formula_library_->load();
}

bool MainWindow::save_formulas() {
    const std::optional<QString> error = formula_library_->save();
    if (!error) return true;
    dialogs().error(this, QStringLiteral("错误"), *error);
    return false;
}

}  // namespace heheng
