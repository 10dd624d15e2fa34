/*
 * Builds cell values by storing one alternative of a variant, and reads them back through
 * accessors that test which alternative is held and otherwise give a neutral value instead of
 * throwing.
 */
#include "common/cell_value.h"

namespace heheng {

CellValue CellValue::from_text(const QString& text) {
    CellValue v;
    // The alternative stored decides kind(), which casts the variant's index, so Kind and the
    // variant's types must keep the same order. An empty text still counts as Text here.
    v.value_ = text;
    return v;
}

CellValue CellValue::from_number(double value) {
    CellValue v;
    v.value_ = value;
    return v;
}

CellValue CellValue::from_bool(bool value) {
    CellValue v;
    v.value_ = value;
    return v;
}

const QString& CellValue::text() const {
    static const QString empty;
    if (const QString* t = std::get_if<QString>(&value_)) return *t;
    return empty;
}

double CellValue::number() const {
    if (const double* d = std::get_if<double>(&value_)) return *d;
    return 0.0;
}

bool CellValue::boolean() const {
    if (const bool* b = std::get_if<bool>(&value_)) return *b;
    return false;
}

const CellValue& grid_value(const CellGrid& grid, int row, int column) {
    static const CellValue missing;
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= grid.size()) return missing;
    const CellRow& r = grid[static_cast<size_t>(row)];
    if (static_cast<size_t>(column) >= r.size()) return missing;
    return r[static_cast<size_t>(column)];
}

}  // namespace heheng
