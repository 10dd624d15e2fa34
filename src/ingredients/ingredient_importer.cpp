#include "ingredients/ingredient_importer.h"

#include <cmath>

#include "common/code_points.h"
#include "common/number_text.h"
#include "ingredients/allergen_set.h"
#include "ingredients/plausibility.h"

namespace heheng {

namespace {

bool is_whole(double value) {
    return std::isfinite(value) && std::trunc(value) == value;
}

// A value as the import reads it: a text cell holding one of the missing
// markers is missing.
CellValue as_read(const CellValue& value) {
    if (value.is_text() && is_missing_marker(value.text())) return CellValue();
    return value;
}

bool row_is_empty(const CellRow& row) {
    for (const CellValue& v : row)
        if (!v.is_missing()) return false;
    return true;
}

// The plausibility input of a cell as read.
NutrientInput nutrient_input(const CellValue& value) {
    switch (value.kind()) {
        case CellValue::Kind::Missing:
            return NutrientInput::missing();
        case CellValue::Kind::Text:
            return NutrientInput::of_text(value.text());
        case CellValue::Kind::Number:
            return NutrientInput::of_number(value.number());
        case CellValue::Kind::Boolean:
            return NutrientInput::of_number(value.boolean() ? 1.0 : 0.0);
    }
    return NutrientInput::missing();
}

// The required text fields with their refusal texts, in testing order.
const QString& blank_reason(int column) {
    static const QString reasons[] = {QStringLiteral("食物名称为空"), QStringLiteral("食物产地为空"),
                                      QStringLiteral("数据来源为空"), QStringLiteral("食物分类为空")};
    return reasons[column];
}

// The refusal of a truth value in a nutrient column: "钠(mg)为逻辑值 TRUE，应为数字".
QString boolean_reason(const QString& column, bool value) {
    return column + QStringLiteral("为逻辑值 ") + (value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) +
           QStringLiteral("，应为数字");
}

const int kNameColumn = 0;
// COLUMNS from this position on are the seven nutrients.
const int kRequiredColumns = 4;

}  // namespace

QString import_number_text(double value, bool decimal_column) {
    if (is_whole(value) && !decimal_column && std::fabs(value) < 1e16) return fixed_text(value + 0.0, 0);
    return double_text(value);
}

QString import_bool_text(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

IngredientImporter::IngredientImporter(const CellGrid& grid, const ImportHeader& header,
                                       const IngredientTable& table)
    : grid_(grid), column_of_(header.column_of) {
    const size_t n = static_cast<size_t>(LOGGED_COLUMNS().size());
    column_of_.resize(n, -1);
    for (size_t k = static_cast<size_t>(COLUMNS().size()); k < n; ++k)
        if (column_of_[k] >= 0) outcome_.label_columns << LOGGED_COLUMNS()[static_cast<qsizetype>(k)];

    // A column holding a fractional number or an empty cell is a column of
    // decimals: its whole numbers are written with ".0".
    decimal_column_.assign(n, false);
    for (size_t r = 1; r < grid_.size(); ++r) {
        const CellRow& row = grid_[r];
        if (row_is_empty(row)) continue;
        for (size_t k = 0; k < n; ++k) {
            if (decimal_column_[k]) continue;
            const CellValue v = as_read(grid_value(grid_, static_cast<int>(r), column_of_[k]));
            if (v.is_missing() || (v.is_number() && !is_whole(v.number()))) decimal_column_[k] = true;
        }
    }

    const int name_col = table.column_index(COLUMNS()[kNameColumn]);
    if (name_col >= 0) {
        existing_names_.reserve(static_cast<qsizetype>(table.rows.size()));
        for (const auto& row : table.rows) {
            const size_t c = static_cast<size_t>(name_col);
            existing_names_.insert(c < row.size() ? field_text(row[c]) : QStringLiteral("nan"));
        }
    }
}

int IngredientImporter::row_count() const {
    return grid_.empty() ? 0 : static_cast<int>(grid_.size()) - 1;
}

QString IngredientImporter::cell_text(const CellValue& value, size_t column) const {
    switch (value.kind()) {
        case CellValue::Kind::Missing:
            return QString();
        case CellValue::Kind::Text:
            return value.text();
        case CellValue::Kind::Number:
            return import_number_text(value.number(), decimal_column_[column]);
        case CellValue::Kind::Boolean:
            return import_bool_text(value.boolean());
    }
    return QString();
}

void IngredientImporter::process(int count) {
    const size_t n = column_of_.size();
    for (int i = 0; i < count && !finished(); ++i, ++next_row_) {
        const int r = next_row_;
        if (row_is_empty(grid_[static_cast<size_t>(r)])) continue;
        CellRow values;
        values.reserve(n);
        for (size_t k = 0; k < n; ++k) values.push_back(as_read(grid_value(grid_, r, column_of_[k])));
        test_row(values);
    }
}

void IngredientImporter::test_row(const CellRow& values) {
    const QStringList& columns = COLUMNS();
    const QStringList& logged = LOGGED_COLUMNS();
    for (int k = 0; k < kRequiredColumns; ++k) {
        if (trimmed_text(cell_text(values[static_cast<size_t>(k)], static_cast<size_t>(k))).isEmpty()) {
            outcome_.content_refusals.push_back({values, blank_reason(k)});
            return;
        }
    }
    const QString name = trimmed_text(cell_text(values[kNameColumn], kNameColumn));
    if (existing_names_.contains(name)) {
        outcome_.duplicates.push_back(
            {values, QStringLiteral("食材名称 [") + name + QStringLiteral("] 已存在于数据库中")});
        return;
    }
    // A truth value is no amount: stored as "True" it would fail every
    // later check of the record and count 0 in every formula.
    for (qsizetype k = kRequiredColumns; k < columns.size(); ++k) {
        const CellValue& v = values[static_cast<size_t>(k)];
        if (v.is_bool()) {
            outcome_.content_refusals.push_back({values, boolean_reason(columns[k], v.boolean())});
            return;
        }
    }
    // Nutrient texts are stored in the plain form the calculation reads; the
    // refused rows keep their values as read.
    CellRow stored = values;
    for (size_t k = kRequiredColumns; k < static_cast<size_t>(columns.size()); ++k)
        if (stored[k].is_text()) stored[k] = CellValue::from_text(plain_digit_text(stored[k].text()));
    NutrientData data;
    for (qsizetype k = kRequiredColumns; k < columns.size(); ++k)
        data.emplace(columns[k], nutrient_input(stored[static_cast<size_t>(k)]));
    // The label columns the sheet carries: allergen cells are checked as texts.
    const size_t first_label = static_cast<size_t>(columns.size());
    for (size_t k = first_label; k < static_cast<size_t>(logged.size()); ++k)
        if (column_of_[k] >= 0 && !values[k].is_missing())
            data.emplace(logged[static_cast<qsizetype>(k)], NutrientInput::of_text(cell_text(values[k], k)));
    const PlausibilityResult check = validate_nutrient_logic(data, name);
    if (!check.ok) {
        outcome_.content_refusals.push_back({values, check.message});
        return;
    }
    std::vector<std::pair<QString, Field>> fields;
    fields.reserve(static_cast<size_t>(logged.size()));
    for (size_t k = 0; k < first_label; ++k) {
        Field f;
        if (!stored[k].is_missing()) f = cell_text(stored[k], k);
        fields.emplace_back(columns[static_cast<qsizetype>(k)], std::move(f));
    }
    // A recorded label value is kept (an allergen set in its plain form); one
    // that is not recorded leaves the field missing.
    for (size_t k = first_label; k < static_cast<size_t>(logged.size()); ++k) {
        if (column_of_[k] < 0) continue;
        const QString& column = logged[static_cast<qsizetype>(k)];
        Field f;
        if (!values[k].is_missing()) f = cell_text(values[k], k);
        if (!is_recorded(f))
            f.reset();
        else if (column != COMPOSITION_COLUMN())
            f = read_allergen_field(f).set.text();
        fields.emplace_back(column, std::move(f));
    }
    outcome_.records.emplace_back(std::move(fields));
}

}  // namespace heheng
