#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "ingredients/ingredient_query.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ui/ingredient_tab.h"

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
    const QString selected = menu_value(menu);
    menu->blockSignals(true);
    menu->clear();
    menu->addItems(values);
    const int index = static_cast<int>(values.indexOf(selected));
    menu->setPlaceholderText(index >= 0 ? QString() : selected);
    menu->setCurrentIndex(index);
    menu->blockSignals(false);
}

}  // namespace

void IngredientTab::perform_query_delayed() {
    // One timer for both entries: a new key release replaces the pending query.
    query_delay_timer_->start();
}

void IngredientTab::perform_query() {
    const IngredientTable& ingredients = repository_->table();
    if (ingredients.rows.empty()) return;
    const auto rows = query_rows(ingredients, query_entries_.at(COLUMNS()[0])->text(),
                                 query_entries_.at(COLUMNS()[1])->text(), menu_value(data_source_menu_),
                                 menu_value(category_menu_));
    update_ingredient_tree(rows);
}

void IngredientTab::reset_query() {
    // A pending delayed query stays scheduled; it then finds empty fields.
    for (auto& [column, entry] : query_entries_) entry->clear();
    data_source_menu_->setCurrentIndex(data_source_menu_->findText(query_all_text()));
    category_menu_->setCurrentIndex(category_menu_->findText(query_all_text()));
    update_ingredient_tree();
}

void IngredientTab::update_query_dropdowns() {
    const auto lists = query_dropdown_lists(repository_->table());
    if (!lists) return;
    set_menu_values(data_source_menu_, lists->data_sources);
    set_menu_values(category_menu_, lists->categories);
}

}  // namespace heheng
