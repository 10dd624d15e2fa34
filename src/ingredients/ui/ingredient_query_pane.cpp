/*
 * Builds the query row of the ingredient tab and turns its inputs into row numbers of the
 * repository's table. A button click, a choice in a dropdown or a pause after typing leads to
 * perform_query, which stores the input values in applied_ and emits the rows found. The stored
 * values, not the rows, are what lasts: applied_query_rows runs them again on the current table,
 * so a changed table gives fresh row numbers. Rebuilding the dropdowns neither runs a query nor
 * touches applied_.
 */
#include "ingredients/ui/ingredient_query_pane.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "ingredients/ingredient_query.h"
#include "ingredients/ingredient_repository.h"

namespace heheng {

namespace {

// The value of a query dropdown. A value that a rebuild of the list dropped
// stays selected: it is kept as the placeholder of the empty selection.
QString menu_value(const QComboBox* menu) {
    return menu->currentIndex() >= 0 ? menu->currentText() : menu->placeholderText();
}

// Replaces a dropdown's list and keeps its selected value, also when the
// value is no longer listed: it then stays shown without being choosable.
void set_menu_values(QComboBox* menu, const QStringList& values) {
    // Read before clear(), which empties the selection that this value comes from.
    const QString selected = menu_value(menu);
    menu->blockSignals(true);
    menu->clear();
    menu->addItems(values);
    // An unlisted value gives index -1, which makes the box show its placeholder. Say "A" is
    // selected and the new list is 全部, B: the index is -1, the placeholder becomes "A", and
    // menu_value still returns "A". If a later list holds "A" again, it is found there and becomes
    // a real selection.
    const int index = static_cast<int>(values.indexOf(selected));
    menu->setPlaceholderText(index >= 0 ? QString() : selected);
    menu->setCurrentIndex(index);
    menu->blockSignals(false);
}

// A column of the frame's row: the label above its input.
void add_column(QBoxLayout* row, const QString& label, QWidget* input, QWidget* frame) {
    const QFont f9 = theme::font(9);
    auto* box = new QVBoxLayout();
    box->addWidget(make_label(label, f9, QString(), frame));
    input->setFont(f9);
    input->setFixedWidth(char_width(f9, 18) + 12);
    box->addWidget(input);
    row->addLayout(box);
}

}  // namespace

IngredientQueryPane::IngredientQueryPane(const IngredientRepository* repository, QWidget* parent)
    : QWidget(parent), repository_(repository) {
    auto* holder_layout = new QVBoxLayout(this);
    holder_layout->setContentsMargins(10, 2, 10, 2);
    auto* frame = new QGroupBox(QStringLiteral("🔍 食材查询"), this);
    frame->setObjectName(QStringLiteral("query_frame"));
    frame->setFont(theme::font(10, true));
    frame->setStyleSheet(QStringLiteral("QGroupBox { color: #2c3e50; }"));
    holder_layout->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);

    // The first two of COLUMNS() are the name and the origin; perform_query relies on the same
    // order.
    name_entry_ = make_entry(COLUMNS()[0], "query_name_entry", frame);
    add_column(row, COLUMNS()[0] + QStringLiteral(":"), name_entry_, frame);
    origin_entry_ = make_entry(COLUMNS()[1], "query_origin_entry", frame);
    add_column(row, COLUMNS()[1] + QStringLiteral(":"), origin_entry_, frame);
    data_source_menu_ = make_menu(QStringLiteral("数据来源"), "data_source_menu", frame);
    add_column(row, QStringLiteral("数据来源:"), data_source_menu_, frame);
    category_menu_ = make_menu(QStringLiteral("食物分类"), "category_menu", frame);
    add_column(row, QStringLiteral("食物分类:"), category_menu_, frame);

    query_delay_timer_ = new QTimer(this);
    query_delay_timer_->setObjectName(QStringLiteral("query_delay_timer"));
    // Starting a running single-shot timer begins its interval anew, so a burst of typing ends in
    // one query: key releases at 0, 200 and 400 ms run it at 900 ms.
    query_delay_timer_->setSingleShot(true);
    query_delay_timer_->setInterval(500);
    connect(query_delay_timer_, &QTimer::timeout, this, [this] { perform_query(); });

    add_buttons(row, frame);
    row->addStretch(1);
}

QLineEdit* IngredientQueryPane::make_entry(const QString& column, const char* name, QWidget* frame) {
    auto* entry = new QLineEdit(frame);
    entry->setObjectName(QLatin1String(name));
    entry->setAccessibleName(column);
    // Every key release (cursor keys too) restarts the delayed query.
    event_hooks_.add(entry, [this](QEvent* ev) {
        if (ev->type() == QEvent::KeyRelease) perform_query_delayed();
        return false;
    });
    return entry;
}

QComboBox* IngredientQueryPane::make_menu(const QString& column, const char* name, QWidget* frame) {
    auto* menu = new QComboBox(frame);
    menu->setObjectName(QLatin1String(name));
    menu->setAccessibleName(column);
    menu->addItem(QStringLiteral("全部"));
    // Qt emits activated only for a choice by the user, so the setCurrentIndex calls in
    // reset_query do not run a query.
    connect(menu, &QComboBox::activated, this, [this] { perform_query(); });
    return menu;
}

void IngredientQueryPane::add_buttons(QBoxLayout* row, QWidget* frame) {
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
    auto* column = new QVBoxLayout();
    column->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column);
}

void IngredientQueryPane::perform_query_delayed() {
    // One timer for both entries: a new key release replaces the pending query.
    query_delay_timer_->start();
}

void IngredientQueryPane::perform_query() {
    // With an empty table nothing is emitted and the query applied before stays in place.
    if (repository_->table().rows.empty()) return;
    // Stored before the signal goes out, so that a slot asking applied_query_rows already gets
    // this query.
    applied_ = Query{name_entry_->text(), origin_entry_->text(), menu_value(data_source_menu_),
                     menu_value(category_menu_)};
    emit rows_found(rows_of(*applied_));
}

std::vector<int> IngredientQueryPane::rows_of(const Query& query) const {
    return query_rows(repository_->table(), query.name, query.origin, query.data_source, query.category);
}

std::optional<std::vector<int>> IngredientQueryPane::applied_query_rows() const {
    // No applied query (nullopt) differs from a query that finds nothing (an empty vector).
    if (!applied_) return std::nullopt;
    return rows_of(*applied_);
}

void IngredientQueryPane::reset_query() {
    // A pending delayed query stays scheduled; it then finds empty fields.
    name_entry_->clear();
    origin_entry_->clear();
    // Once a listed item is selected, a placeholder left by a dropped value no longer counts,
    // because menu_value reads it only at index -1.
    data_source_menu_->setCurrentIndex(data_source_menu_->findText(query_all_text()));
    category_menu_->setCurrentIndex(category_menu_->findText(query_all_text()));
    // Cleared before the signal, so that slots of query_reset see no applied query.
    applied_.reset();
    emit query_reset();
}

void IngredientQueryPane::update_query_dropdowns() {
    const auto lists = query_dropdown_lists(repository_->table());
    // Without lists from the table the dropdowns keep the items they have.
    if (!lists) return;
    set_menu_values(data_source_menu_, lists->data_sources);
    set_menu_values(category_menu_, lists->categories);
}

}  // namespace heheng
