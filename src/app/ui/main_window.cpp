#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/data_load.h"
#include "app/ui/main_window.h"
#include "common/app_directory.h"
#include "common/backups.h"
#include "common/console.h"
#include "common/text_file.h"
#include "common/ui/dialogs.h"
#include "common/ui/event_hook.h"
#include "common/ui/notebook.h"
#include "common/ui/row_table_model.h"
#include "common/ui/theme.h"
#include "common/ui/view_sort.h"
#include "common/ui/widget_style.h"
#include "formula/formula_draft.h"
#include "formula/ui/workbench_models.h"
#include "formula/ui/workbench_tab.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/modification_log.h"
#include "ingredients/ui/ingredient_tab.h"
#include "ingredients/ui/log_tab.h"
#include "library/formula_library.h"
#include "library/ui/change_impact_dialog.h"
#include "library/ui/formula_commands.h"
#include "users/ui/user_tab.h"
#include "users/user_directory.h"

namespace heheng {

namespace {

const QString kWindowTitle = QStringLiteral("禾衡 - 食品营养成分辅助计算软件 V2.0.0");

std::function<QSize()>& screen_size_provider() {
    static std::function<QSize()> provider;
    return provider;
}

QSize current_screen_size() {
    if (screen_size_provider()) return screen_size_provider()();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw std::runtime_error("no screen");
    return screen->size();
}

// Caps Lock is no Qt keyboard modifier; the platform's native modifier bits
// of a key event carry it (X11: the Lock mask; Windows: the Caps Lock bit of
// Qt's key mapper). Other platforms report it as off.
bool platform_caps_lock(const QKeyEvent& event) {
    const QString platform = QGuiApplication::platformName();
    quint32 mask = 0;
    if (platform == QLatin1String("xcb"))
        mask = 0x2;
    else if (platform == QLatin1String("windows"))
        mask = 0x100;
    return (event.nativeModifiers() & mask) != 0;
}

std::function<bool(const QKeyEvent&)>& caps_lock_provider() {
    static std::function<bool(const QKeyEvent&)> provider;
    return provider;
}

// Ctrl+S and Ctrl+N take the lower-case letters only: with Caps Lock on, the
// key press is claimed for the focused widget before the window's shortcut
// sees it, so the shortcut does not run (Shift already fails to match it).
class CapsLockLetterFilter : public QObject {
public:
    explicit CapsLockLetterFilter(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_S && key->key() != Qt::Key_N) return false;
        if (!(key->modifiers() & Qt::ControlModifier)) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_) return false;
        const bool caps = caps_lock_provider() ? caps_lock_provider()(*key) : platform_caps_lock(*key);
        if (!caps) return false;
        key->accept();
        return true;
    }

private:
    QWidget* window_;
};

}  // namespace

void MainWindow::set_caps_lock_provider(std::function<bool(const QKeyEvent&)> provider) {
    caps_lock_provider() = std::move(provider);
}

void MainWindow::set_screen_size_provider(std::function<QSize()> provider) {
    screen_size_provider() = std::move(provider);
}

MainWindow::MainWindow(const QString& username, const QString& role, QWidget* parent)
    : QMainWindow(parent), session(username, role) {
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(kWindowTitle);
    setWindowState(Qt::WindowMaximized);
    const QString icon_path = app_file_path(QStringLiteral("岚石图标.ico"));
    if (QFileInfo::exists(icon_path)) {
        QIcon icon(icon_path);
        if (icon.isNull())
            console_line(QStringLiteral("设置主窗口图标失败: ") + QStringLiteral("无法读取图标文件 ") +
                         icon_path);
        else
            setWindowIcon(icon);
    }

    const QDir dir(get_app_directory());
    const QString log_file = dir.filePath(QStringLiteral("modification_log.txt"));
    const QString backup_dir = dir.filePath(QStringLiteral("backups"));
    ingredient_repository = new IngredientRepository(dir.filePath(QStringLiteral("swyycf.txt")), this);
    formula_library = new FormulaLibrary(dir.filePath(QStringLiteral("formulas.txt")), this);
    // A write over a table file that could not be read says where its
    // original was kept.
    connect(ingredient_repository, &IngredientRepository::unreadable_file_set_aside, this,
            [this](const QString& copy) {
                dialogs().warning(this, QStringLiteral("警告"),
                                  QStringLiteral("食材数据文件无法读取，写入前原文件已另存为：\n") +
                                      QDir::toNativeSeparators(copy));
            });
    refresh_ingredients_timer_ = new QTimer(this);
    refresh_ingredients_timer_->setSingleShot(true);
    refresh_ingredients_timer_->setInterval(10);
    connect(refresh_ingredients_timer_, &QTimer::timeout, this, [this] { _load_and_refresh_ingredients(); });

    draft = new FormulaDraft(this);
    draft->setObjectName(QStringLiteral("formula_draft"));
    user_directory_ = new UserDirectory(this);
    user_directory_->setObjectName(QStringLiteral("user_directory"));

    formula_commands =
        new FormulaCommands(draft, formula_library, ingredient_repository, session.user_name(), this);

    if (!QDir().mkpath(backup_dir)) console_line(QStringLiteral("创建备份文件夹失败: ") + backup_dir);

    setup_ui(log_file);
    // Start-up reads each data file once: the loads and the start-up
    // backups share the read.
    const FileContents ingredient_file = read_file_contents(ingredient_repository->file());
    const FileContents formula_file = read_file_contents(formula_library->file());
    const QString ingredients_error = ingredient_repository->load(ingredient_file);
    const QString formulas_error = formula_library->load(formula_file);
    // The view and the picker show the table that was read 100 ms after the
    // window was built, as a silent refresh; a table that could not be read
    // stays empty.
    if (ingredients_error.isEmpty()) QTimer::singleShot(100, this, [this] { show_ingredient_table(); });
    // A data file that could not be read is told once the window stands:
    // the ingredient table first (with the conversion of another encoding
    // offered), then the formula store.
    if (!ingredients_error.isEmpty() || !formulas_error.isEmpty()) {
        const QString formulas_text =
            formulas_error.isEmpty()
                ? QString()
                : unreadable_data_file_text(QStringLiteral("配方数据文件"), formula_library->file(),
                                            formulas_error, QStringLiteral("配方列表暂为空；"));
        QTimer::singleShot(0, this, [this, ingredients_error, formulas_text] {
            if (!ingredients_error.isEmpty()) report_unreadable_table_at_start(ingredients_error);
            if (!formulas_text.isEmpty()) dialogs().warning(this, QStringLiteral("警告"), formulas_text);
        });
    }
    ensure_log_file_exists(log_file);
    bind_shortcuts();
    auto_backup(ingredient_file, formula_file, backup_dir);
    QTimer::singleShot(500, this, [this] { check_screen_resolution(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::setup_ui(const QString& log_file) {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* title_bar = new QWidget(central);
    title_bar->setObjectName(QStringLiteral("title_bar"));
    title_bar->setFixedHeight(60);
    title_bar->setAutoFillBackground(true);
    title_bar->setStyleSheet(QStringLiteral("#title_bar { background-color: %1; }").arg(theme::navy()));
    auto* title_layout = new QVBoxLayout(title_bar);
    title_layout->setContentsMargins(0, 15, 0, 0);
    auto* title = make_label(QStringLiteral("🥗 禾衡 - 食品营养成分辅助计算软件 V2.0.0"),
                             theme::font(20, true), QStringLiteral("white"), title_bar);
    title->setObjectName(QStringLiteral("title_label"));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title_layout->addWidget(title);
    outer->addWidget(title_bar);

    auto* hint_bar = new QWidget(central);
    hint_bar->setObjectName(QStringLiteral("hint_bar"));
    hint_bar->setFixedHeight(30);
    hint_bar->setAutoFillBackground(true);
    hint_bar->setStyleSheet(QStringLiteral("#hint_bar { background-color: %1; }").arg(theme::cloud()));
    auto* hint_layout = new QVBoxLayout(hint_bar);
    hint_layout->setContentsMargins(0, 0, 0, 0);
    auto* hint =
        make_label(QStringLiteral("💡 快捷键: F5刷新 | Ctrl+S保存 | Ctrl+N添加食材 | Delete删除 | 双击行修改"),
                   theme::font(9), theme::dark_grey(), hint_bar);
    hint->setObjectName(QStringLiteral("hint_label"));
    hint->setAlignment(Qt::AlignCenter);
    hint_layout->addWidget(hint);
    outer->addWidget(hint_bar);

    auto* notebook_holder = new QWidget(central);
    auto* nb_layout = new QVBoxLayout(notebook_holder);
    nb_layout->setContentsMargins(10, 5, 10, 5);
    notebook = new Notebook(notebook_holder);
    notebook->setObjectName(QStringLiteral("notebook"));
    nb_layout->addWidget(notebook);
    outer->addWidget(notebook_holder, 1);
    setCentralWidget(central);

    // The modify dialog shows what a change does to the labels in the
    // library's change-impact dialog.
    ingredient_tab = new IngredientTab(
        ingredient_repository, &formula_library->store(), draft, session, log_file,
        [](QWidget* parent, const QString& food_name, const std::vector<FormulaImpact>& impacts) {
            ChangeImpactDialog dialog(food_name, impacts, parent);
            return dialogs().exec(&dialog) == QDialog::Accepted;
        },
        notebook);
    notebook->addTab(ingredient_tab, QStringLiteral("📊 食材数据管理"));
    connect(ingredient_tab, &IngredientTab::table_shown, this,
            [this] { workbench_tab->_formula_picker_table_replaced(); });
    connect(ingredient_tab, &IngredientTab::ingredient_modified, this, [this](const QString& food_name) {
        workbench_tab->update_formulas_with_updated_ingredient(food_name);
    });
    connect(ingredient_tab, &IngredientTab::refresh_requested, this, [this] { refresh_data(false); });

    workbench_tab =
        new WorkbenchTab(draft, ingredient_repository, formula_library, formula_commands, notebook);
    notebook->addTab(workbench_tab, QStringLiteral("📝 配方制作"));

    log_tab = new LogTab(log_file, session, notebook);
    notebook->addTab(log_tab, QStringLiteral("📋 修改日志"));
    connect(log_tab, &LogTab::show_requested, this, [this] { notebook->setCurrentWidget(log_tab); });
    connect(ingredient_tab, &IngredientTab::log_requested, this,
            [this] { log_tab->view_modification_log(); });

    user_tab = new UserTab(user_directory_, session, notebook);
    notebook->addTab(user_tab, QStringLiteral("👤 用户管理"));

    // The workbench is shown first; the data are read after the tabs stand,
    // so this first change of tab reads nothing.
    notebook->setCurrentWidget(workbench_tab);
    connect(notebook, &QTabWidget::currentChanged, this, [this](int index) { on_tab_changed(index); });
}

void MainWindow::on_tab_changed(int index) {
    if (!notebook || !workbench_tab || notebook->widget(index) != workbench_tab) return;
    refresh_formula_ingredients();
    workbench_tab->refresh_formula_on_focus();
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
         [this] { workbench_tab->add_ingredient_to_formula(); });
    bind(QKeySequence(Qt::Key_Delete), QStringLiteral("shortcut_delete"), [this] { delete_selected(); });
    qApp->installEventFilter(new CapsLockLetterFilter(this));
}

void MainWindow::delete_selected() {
    // One press runs the delete command of the current tab once.
    QWidget* page = notebook ? notebook->currentWidget() : nullptr;
    if (!page) return;
    if (page == ingredient_tab) {
        ingredient_tab->delete_ingredient();
        return;
    }
    if (page == workbench_tab) {
        workbench_tab->delete_formula_ingredient();
        return;
    }
}

bool MainWindow::on_close() {
    if (closing_) return true;
    // Unsaved changes of the formula being edited are saved or left as the
    // user answers; cancelling, or a save that failed, keeps the window open.
    if (!formula_commands->resolve_unsaved_draft()) return false;
    closing_ = true;
    console_line(QStringLiteral("[主程序] 正在关闭程序..."));
    QCoreApplication::quit();
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (on_close())
        event->accept();
    else
        event->ignore();
}

void MainWindow::check_screen_resolution() {
    QSize size;
    try {
        size = current_screen_size();
    } catch (const std::exception& e) {
        console_line(QStringLiteral("[分辨率检测] 检测屏幕分辨率时出错: ") + QString::fromUtf8(e.what()));
        return;
    }
    const int w = size.width();
    const int h = size.height();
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

}  // namespace heheng
