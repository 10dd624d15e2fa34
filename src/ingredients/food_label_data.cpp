/*
 * Gathers what the ingredient table records of a food for its label. For a list of foods, the rows
 * are looked up together, the label columns of each found row are copied into a small map, and the
 * single-record function reads that map, so both ways in share one reading of the fields.
 */
#include "ingredients/food_label_data.h"

#include "common/code_points.h"

namespace heheng {

namespace {

// A column the record lacks and a column with a missing value both come back as a missing field.
Field field_of(const FieldMap& record, const QString& column) {
    const Field* f = record.find(column);
    return f ? *f : Field();
}

// Order and repeated parts are kept; only blank parts are dropped.
QStringList composition_of(const Field& field) {
    QStringList parts;
    if (!field) return parts;
    for (const QString& piece : field->split(QStringLiteral("、"))) {
        const QString part = trimmed_text(piece);
        if (!part.isEmpty()) parts << part;
    }
    return parts;
}

}  // namespace

FoodLabelData food_label_data(const FieldMap& record) {
    FoodLabelData data;
    data.contains = read_allergen_field(field_of(record, ALLERGEN_COLUMN()));
    data.may_contain = read_allergen_field(field_of(record, MAY_CONTAIN_COLUMN()));
    data.composition = composition_of(field_of(record, COMPOSITION_COLUMN()));
    return data;
}

std::vector<FoodLabelData> food_label_data(const IngredientTable& table, const QStringList& names) {
    std::vector<FoodLabelData> out;
    out.reserve(static_cast<size_t>(names.size()));
    // A negative row means the food was not found. It still adds a default entry, which keeps the
    // results in step with the names.
    for (const long row : table.find_first_of_each(names)) {
        FoodLabelData data;
        if (row >= 0) {
            FieldMap label_fields;
            for (const QString& column : LABEL_COLUMNS())
                label_fields.set(column, table.field(static_cast<size_t>(row), column));
            data = food_label_data(label_fields);
        }
        out.push_back(std::move(data));
    }
    return out;
}

}  // namespace heheng
