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

#include "common/console.h"
#include "common/text_file.h"
#include "common/ui/dialogs.h"
#include "common/ui/event_hook.h"
#include "common/ui/proportional_columns.h"
#include "common/ui/theme.h"
#include "common/ui/view_sort.h"
#include "common/ui/widget_style.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ui/ingredient_table_model.h"
#include "ingredients/ui/ingredient_tab.h"

namespace heheng {

IngredientTab::IngredientTab(IngredientRepository* repository, const FormulaStore* formulas,
                             const FormulaDraft* draft, Session session, QString log_file, QWidget* parent)
    : QWidget(parent),
      repository_(repository),
      formulas_(formulas),
      draft_(draft),
      session_(std::move(session)),
      log_file_(std::move(log_file)) {
    setObjectName(QStringLiteral("ingredients_page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* query_holder = new QWidget(this);
    setup_query_frame(query_holder);
    layout->addWidget(query_holder);

    auto* tree_holder = new QWidget(this);
    auto* tree_layout = new QVBoxLayout(tree_holder);
    tree_layout->setContentsMargins(10, 5, 10, 5);
    ingredient_tree_ = new QTableView(tree_holder);
    ingredient_tree_->setObjectName(QStringLiteral("ingredient_tree"));
    ingredient_tree_->setAccessibleName(QStringLiteral("食材数据"));
    ingredient_model_ = new IngredientTableModel(&repository_->table(), ingredient_tree_);
    ingredient_tree_->setModel(ingredient_model_);
    ingredient_tree_->verticalHeader()->hide();
    ingredient_tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ingredient_tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ingredient_tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ingredient_tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ingredient_tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ingredient_tree_->setWordWrap(false);
    ingredient_tree_->verticalHeader()->setDefaultSectionSize(ingredient_tree_->fontMetrics().height() + 6);
    install_proportional_columns(ingredient_tree_, COL_WIDTHS(), 50);
    ingredient_sort_ = new ViewSort(ingredient_tree_);
    // A double click with the left button modifies the selected row; the
    // event is consumed, so the view does not go on with a table that the
    // dialog may have changed.
    event_hooks_.add(ingredient_tree_->viewport(), [this](QEvent* e) {
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        modify_ingredient();
        return true;
    });
    tree_layout->addWidget(ingredient_tree_);
    layout->addWidget(tree_holder, 1);

    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(5);
    row->addStretch(1);
    add_colored_buttons(
        row,
        {{"add_ingredient_button", QStringLiteral("➕ 添加数据"), theme::green(),
          [this] { add_ingredient(); }},
         {"download_template_button", QStringLiteral("📥 下载模板"), theme::blue(),
          [this] { download_template(); }},
         {"import_ingredients_button", QStringLiteral("📂 导入数据"), theme::light_green(),
          [this] { import_ingredients(); }},
         {"modify_ingredient_button", QStringLiteral("✏️ 修改选定"), theme::orange(),
          [this] { modify_ingredient(); }},
         {"delete_ingredient_button", QStringLiteral("🗑️ 删除选定"), theme::red(),
          [this] { delete_ingredient(); }},
         {"batch_delete_button", QStringLiteral("🗑️ 批量删除"), theme::dark_red(),
          [this] { batch_delete_ingredients(); }},
         {"view_log_button", QStringLiteral("📋 查看日志"), theme::purple(), [this] { emit log_requested(); }},
         {"refresh_button", QStringLiteral("🔄 刷新"), theme::teal(), [this] { emit refresh_requested(); }},
         {"export_data_button", QStringLiteral("💾 导出数据"), theme::dark_teal(), [this] { export_data(); }}},
        theme::font(10), 15, 2, buttons);
    row->addStretch(1);
    layout->addWidget(buttons);

    // A table that was read or put back may have its columns elsewhere.
    connect(repository_, &IngredientRepository::table_replaced, this,
            [this] { ingredient_model_->table_changed(); });
    // A written change of records shows the whole table.
    connect(repository_, &IngredientRepository::records_changed, this, [this] { update_ingredient_tree(); });
}

void IngredientTab::setup_query_frame(QWidget* holder) {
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
        query_entries_[col] = e;
        // Every key release (cursor keys too) restarts the delayed query.
        event_hooks_.add(e, [this](QEvent* ev) {
            if (ev->type() == QEvent::KeyRelease) perform_query_delayed();
            return false;
        });
        column(col + QStringLiteral(":"), e);
    }
    data_source_menu_ = new QComboBox(frame);
    data_source_menu_->setObjectName(QStringLiteral("data_source_menu"));
    data_source_menu_->setAccessibleName(QStringLiteral("数据来源"));
    data_source_menu_->addItem(QStringLiteral("全部"));
    column(QStringLiteral("数据来源:"), data_source_menu_);
    category_menu_ = new QComboBox(frame);
    category_menu_->setObjectName(QStringLiteral("category_menu"));
    category_menu_->setAccessibleName(QStringLiteral("食物分类"));
    category_menu_->addItem(QStringLiteral("全部"));
    column(QStringLiteral("食物分类:"), category_menu_);
    connect(data_source_menu_, &QComboBox::activated, this, [this] { perform_query(); });
    connect(category_menu_, &QComboBox::activated, this, [this] { perform_query(); });

    query_delay_timer_ = new QTimer(this);
    query_delay_timer_->setObjectName(QStringLiteral("query_delay_timer"));
    query_delay_timer_->setSingleShot(true);
    query_delay_timer_->setInterval(500);
    connect(query_delay_timer_, &QTimer::timeout, this, [this] { perform_query(); });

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

void IngredientTab::update_ingredient_tree(const std::optional<std::vector<int>>& rows) {
    ingredient_model_->table_changed();
    if (rows) {
        ingredient_model_->set_display(*rows);
    } else {
        ingredient_model_->show_all();
        // The whole table was shown after it changed: the views that show
        // it elsewhere follow.
        emit table_shown();
    }
}

}  // namespace heheng
