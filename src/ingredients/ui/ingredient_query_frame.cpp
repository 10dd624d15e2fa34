#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "app/ui/heheng_app.h"
#include "ingredients/ingredient_query.h"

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

void HeHengApp::perform_query_delayed() {
    // One timer for both entries: a new key release replaces the pending query.
    query_delay_timer->start();
}

void HeHengApp::perform_query() {
    const IngredientTable& ingredients = ingredient_repository->table();
    if (ingredients.rows.empty()) return;
    const auto rows = query_rows(ingredients, query_entries.at(COLUMNS()[0])->text(),
                                 query_entries.at(COLUMNS()[1])->text(), menu_value(data_source_menu),
                                 menu_value(category_menu));
    update_ingredient_tree(rows);
}

void HeHengApp::reset_query() {
    // A pending delayed query stays scheduled; it then finds empty fields.
    for (auto& [column, entry] : query_entries) entry->clear();
    data_source_menu->setCurrentIndex(data_source_menu->findText(query_all_text()));
    category_menu->setCurrentIndex(category_menu->findText(query_all_text()));
    update_ingredient_tree();
}

void HeHengApp::update_query_dropdowns() {
    const auto lists = query_dropdown_lists(ingredient_repository->table());
    if (!lists) return;
    set_menu_values(data_source_menu, lists->data_sources);
    set_menu_values(category_menu, lists->categories);
}
