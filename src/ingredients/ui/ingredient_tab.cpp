#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <numeric>

#include "app/ui/heheng_app.h"
#include "common/console.h"
#include "common/text_file.h"
#include "common/ui/dialogs.h"
#include "common/ui/proportional_columns.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "ingredients/ui/ingredient_model.h"

void HeHengApp::setup_ingredients_tab() {
    auto* layout = new QVBoxLayout(ingredients_page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* query_holder = new QWidget(ingredients_page);
    setup_query_frame(query_holder);
    layout->addWidget(query_holder);

    auto* tree_holder = new QWidget(ingredients_page);
    auto* tree_layout = new QVBoxLayout(tree_holder);
    tree_layout->setContentsMargins(10, 5, 10, 5);
    ingredient_tree = new QTableView(tree_holder);
    ingredient_tree->setObjectName(QStringLiteral("ingredient_tree"));
    ingredient_tree->setAccessibleName(QStringLiteral("食材数据"));
    ingredient_model = new IngredientTableModel(&ingredient_repository->table(), ingredient_tree);
    ingredient_tree->setModel(ingredient_model);
    ingredient_tree->verticalHeader()->hide();
    ingredient_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    ingredient_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ingredient_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ingredient_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ingredient_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ingredient_tree->setWordWrap(false);
    ingredient_tree->verticalHeader()->setDefaultSectionSize(ingredient_tree->fontMetrics().height() + 6);
    install_proportional_columns(ingredient_tree, COL_WIDTHS(), 50);
    make_sortable(ingredient_tree);
    // A double click with the left button modifies the selected row; the
    // event is consumed, so the view does not go on with a table that the
    // dialog may have changed.
    add_event_hook(ingredient_tree->viewport(), [this](QEvent* e) {
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        modify_ingredient();
        return true;
    });
    tree_layout->addWidget(ingredient_tree);
    layout->addWidget(tree_holder, 1);

    auto* buttons = new QWidget(ingredients_page);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(5);
    row->addStretch(1);
    struct ButtonSpec {
        const char* name;
        QString text;
        QString color;
    };
    const ButtonSpec buttons_info[] = {
        {"add_ingredient_button", QStringLiteral("➕ 添加数据"), theme::green()},
        {"download_template_button", QStringLiteral("📥 下载模板"), theme::blue()},
        {"import_ingredients_button", QStringLiteral("📂 导入数据"), theme::light_green()},
        {"modify_ingredient_button", QStringLiteral("✏️ 修改选定"), theme::orange()},
        {"delete_ingredient_button", QStringLiteral("🗑️ 删除选定"), theme::red()},
        {"batch_delete_button", QStringLiteral("🗑️ 批量删除"), theme::dark_red()},
        {"view_log_button", QStringLiteral("📋 查看日志"), theme::purple()},
        {"refresh_button", QStringLiteral("🔄 刷新"), theme::teal()},
        {"export_data_button", QStringLiteral("💾 导出数据"), theme::dark_teal()},
    };
    const QFont button_font = theme::font(10);
    for (const auto& item : buttons_info) {
        auto* b = make_colored_button(item.text, item.color, button_font, 15, 2, buttons);
        b->setObjectName(QString::fromLatin1(item.name));
        row->addWidget(b);
        const QLatin1String name(item.name);
        std::function<void()> command;
        if (name == QLatin1String("add_ingredient_button")) command = [this] { add_ingredient(); };
        if (name == QLatin1String("modify_ingredient_button")) command = [this] { modify_ingredient(); };
        if (name == QLatin1String("delete_ingredient_button")) command = [this] { delete_ingredient(); };
        if (name == QLatin1String("batch_delete_button")) command = [this] { batch_delete_ingredients(); };
        if (name == QLatin1String("view_log_button")) command = [this] { view_modification_log(); };
        if (name == QLatin1String("refresh_button")) command = [this] { refresh_data(false); };
        if (name == QLatin1String("download_template_button")) command = [this] { download_template(); };
        if (name == QLatin1String("import_ingredients_button")) command = [this] { import_ingredients(); };
        if (name == QLatin1String("export_data_button")) command = [this] { export_data(); };
        if (command) connect(b, &QPushButton::clicked, this, [command] { command(); });
    }
    row->addStretch(1);
    layout->addWidget(buttons);
}

void HeHengApp::setup_query_frame(QWidget* holder) {
    auto* holder_layout = new QVBoxLayout(holder);
    holder_layout->setContentsMargins(10, 2, 10, 2);
    auto* frame = new QGroupBox(QStringLiteral("🔍 食材查询"), holder);
    frame->setObjectName(QStringLiteral("query_frame"));
    frame->setFont(theme::font(10, true));
    frame->setStyleSheet(QStringLiteral("QGroupBox { color: #2c3e50; }"));
    holder_layout->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    const QFont f9 = theme::font(9);
    auto column = [&](const QString& label, QWidget* input) {
        auto* box = new QVBoxLayout();
        auto* l = make_label(label, f9, QString(), frame);
        box->addWidget(l);
        input->setFont(f9);
        input->setFixedWidth(char_width(f9, 18) + 12);
        box->addWidget(input);
        row->addLayout(box);
    };
    for (const QString& col : {QStringLiteral("食物名称"), QStringLiteral("食物产地")}) {
        auto* e = new QLineEdit(frame);
        e->setObjectName(col == QStringLiteral("食物名称") ? QStringLiteral("query_name_entry")
                                                           : QStringLiteral("query_origin_entry"));
        e->setAccessibleName(col);
        query_entries[col] = e;
        // Every key release (cursor keys too) restarts the delayed query.
        add_event_hook(e, [this](QEvent* ev) {
            if (ev->type() == QEvent::KeyRelease) perform_query_delayed();
            return false;
        });
        column(col + QStringLiteral(":"), e);
    }
    data_source_menu = new QComboBox(frame);
    data_source_menu->setObjectName(QStringLiteral("data_source_menu"));
    data_source_menu->setAccessibleName(QStringLiteral("数据来源"));
    data_source_menu->addItem(QStringLiteral("全部"));
    column(QStringLiteral("数据来源:"), data_source_menu);
    category_menu = new QComboBox(frame);
    category_menu->setObjectName(QStringLiteral("category_menu"));
    category_menu->setAccessibleName(QStringLiteral("食物分类"));
    category_menu->addItem(QStringLiteral("全部"));
    column(QStringLiteral("食物分类:"), category_menu);
    connect(data_source_menu, &QComboBox::activated, this, [this] { perform_query(); });
    connect(category_menu, &QComboBox::activated, this, [this] { perform_query(); });

    query_delay_timer = new QTimer(this);
    query_delay_timer->setObjectName(QStringLiteral("query_delay_timer"));
    query_delay_timer->setSingleShot(true);
    query_delay_timer->setInterval(500);
    connect(query_delay_timer, &QTimer::timeout, this, [this] { perform_query(); });

    const QFont f11 = theme::font(11, true);
    auto* query = make_colored_button(QStringLiteral("🔍 查询"), theme::blue(), f11, 10, 0, frame);
    query->setObjectName(QStringLiteral("query_button"));
    auto* reset = make_colored_button(QStringLiteral("🔄 重置"), theme::grey(), f11, 10, 0, frame);
    reset->setObjectName(QStringLiteral("reset_query_button"));
    connect(query, &QPushButton::clicked, this, [this] { perform_query(); });
    connect(reset, &QPushButton::clicked, this, [this] { reset_query(); });
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(5);
    buttons->addWidget(query);
    buttons->addWidget(reset);
    auto* bcol = new QVBoxLayout();
    bcol->addStretch(1);
    bcol->addLayout(buttons);
    row->addLayout(bcol);
    row->addStretch(1);
}

HeHengApp::DataLoadErrors HeHengApp::load_data() {
    DataLoadErrors errors;
    errors.ingredients = ingredient_repository->load();
    errors.formulas = load_formulas();
    update_formula_list_display();
    return errors;
}

QString unreadable_data_file_text(const QString& what, const QString& path, const QString& error,
                                  const QString& outcome) {
    return what + QStringLiteral("无法读取：\n") + QDir::toNativeSeparators(path) +
           QStringLiteral("\n原因: ") + error + QStringLiteral("\n\n") + outcome +
           QStringLiteral("下次保存前，该文件会先另存一份。");
}

void HeHengApp::refresh_data(bool silent) {
    const DataLoadErrors errors = load_data();
    // A table that could not be read again is shown as it was.
    if (errors.ingredients.isEmpty()) {
        update_ingredient_tree();
        update_query_dropdowns();
    }
    if (silent) return;
    if (!errors.ingredients.isEmpty())
        dialogs().warning(
            this, QStringLiteral("警告"),
            unreadable_data_file_text(QStringLiteral("食材数据文件"), ingredient_repository->file(), errors.ingredients,
                                      QStringLiteral("食材数据未刷新，程序中的数据保持不变；")));
    if (!errors.formulas.isEmpty())
        dialogs().warning(
            this, QStringLiteral("警告"),
            unreadable_data_file_text(QStringLiteral("配方数据文件"), formula_file, errors.formulas,
                                      QStringLiteral("配方数据未刷新，程序中的数据保持不变；")));
    if (errors.ingredients.isEmpty() && errors.formulas.isEmpty())
        dialogs().information(this, QStringLiteral("成功"), QStringLiteral("数据已刷新!"));
}

void HeHengApp::save_all_data() {
    // Save-all writes without a per-write copy; a file that could not be
    // read is still set aside first.
    QString error;
    if (!ingredient_repository->write(&error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("保存失败: ") + error);
        return;
    }
    // The formula store shows its own error box; no success after it.
    if (!save_formulas()) return;
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("所有数据已保存!"));
}

void HeHengApp::update_ingredient_tree(const std::optional<std::vector<int>>& rows) {
    ingredient_model->table_changed();
    if (rows) {
        ingredient_model->set_display(*rows);
    } else {
        ingredient_model->show_all();
        // The whole table was shown after it changed: the picker follows.
        _formula_picker_table_replaced();
    }
}

void HeHengApp::refresh_formula_ingredients() {
    if (refresh_ingredients_timer_) {
        refresh_ingredients_timer_->stop();
        refresh_ingredients_timer_->deleteLater();
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        _load_and_refresh_ingredients();
    });
    refresh_ingredients_timer_ = timer;
    timer->start(10);
}

void HeHengApp::_load_and_refresh_ingredients() {
    // The ingredient view shows rows of the table by position: when the file
    // brings other contents, those positions mean other records (or none), so
    // the view then shows the new table.
    const bool contents_changed = ingredient_repository->reload();
    if (formula_search_entry) formula_search_entry->clear();
    if (ingredient_model && contents_changed)
        update_ingredient_tree();  // the picker follows it
    else
        _formula_picker_table_replaced();
    filter_formula_ingredients();
}
