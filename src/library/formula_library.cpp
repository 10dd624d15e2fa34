#include "library/formula_library.h"

#include <algorithm>
#include <utility>

#include "formula/nutrients.h"
#include "library/formula_lines.h"
#include "library/formula_record.h"
#include "library/formula_usage.h"

namespace heheng {

FormulaLibrary::FormulaLibrary(QString file, QObject* parent) : QObject(parent), file_(std::move(file)) {
    setObjectName(QStringLiteral("formula_library"));
}

QString FormulaLibrary::load() {
    return load(read_file_contents(file_));
}

QString FormulaLibrary::load(const FileContents& file) {
    QString error;
    FormulaStore loaded = heheng::load_formulas(file, &error);
    if (!loaded.unreadable_file_pending()) {
        store_ = std::move(loaded);
        emit changed();
        return QString();
    }
    // The store keeps what it holds (nothing at start-up) instead of
    // showing an empty list; the file is set aside before it is overwritten.
    store_.set_unreadable_file_pending(true);
    return error;
}

std::optional<QString> FormulaLibrary::save() {
    return heheng::save_formulas(file_, store_);
}

std::optional<QString> FormulaLibrary::change(const QStringList& names,
                                              const std::function<void(FormulaStore&)>& edit) {
    FormulaStore::Checkpoint before = store_.checkpoint(names);
    edit(store_);
    std::optional<QString> error = save();
    if (error)
        store_.restore(std::move(before));
    else
        emit changed();
    return error;
}

QStringList FormulaLibrary::update_with_ingredient(const QString& food_name, const FieldMap& copy,
                                                   std::optional<QString>* error) {
    // The stored formulas that use the food are the ones the update may
    // change; they are put back when the store cannot be written.
    QStringList users;
    for (const FormulaUsage& usage : formula_usages(store_))
        if (std::find(usage.line_food_names.begin(), usage.line_food_names.end(), food_name) !=
            usage.line_food_names.end())
            users << usage.name;
    FormulaStore::Checkpoint before = store_.checkpoint(users);
    const QStringList updated = update_stored_formulas_with_ingredient(
        store_, food_name, field_map_json(copy), [&](const Number& amount) {
            return nutrient_values_json(calculate_nutrients(copy, amount.value()));
        });
    if (updated.isEmpty()) return {};
    *error = save();
    if (*error) {
        store_.restore(std::move(before));  // not updated: not listed
        return {};
    }
    emit changed();
    return updated;
}

}  // namespace heheng
