/*
 * Holds one cell as a variant and turns rows of text into typed cells. The accessors never throw:
 * asked for another type, they return an empty text, 0 or false, so the kind has to be checked
 * first to tell a real 0 from a mismatch.
 */
#include "common/cell_value.h"

#include <cmath>

#include "common/number_text.h"

namespace heheng {

// An empty text stays a text here, whereas typed_cells turns it into a missing cell.
CellValue CellValue::from_text(const QString& text) {
    CellValue v;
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

// The reference points into the grid, or to a shared static when the position lies outside, so it
// must not outlive a change of the grid.
const CellValue& grid_value(const CellGrid& grid, int row, int column) {
    static const CellValue missing;
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= grid.size()) return missing;
    const CellRow& r = grid[static_cast<size_t>(row)];
    if (static_cast<size_t>(column) >= r.size()) return missing;
    return r[static_cast<size_t>(column)];
}

// Rows keep their own lengths; a shorter one is not padded.
CellGrid typed_cells(const std::vector<QStringList>& rows) {
    CellGrid grid;
    grid.reserve(rows.size());
    for (const QStringList& texts : rows) {
        CellRow row;
        row.reserve(static_cast<size_t>(texts.size()));
        for (const QString& t : texts) {
            if (t.isEmpty()) {
                row.emplace_back();
                continue;
            }
            std::optional<double> n = read_number_plain(t);
            // Infinite and NaN results are kept as their original text, so number cells made here
            // are always finite.
            if (n && std::isfinite(*n))
                row.push_back(CellValue::from_number(*n));
            else
                row.push_back(CellValue::from_text(t));
        }
        grid.push_back(std::move(row));
    }
    return grid;
}

// Texts are quoted, which tells the text "1" from the number 1; quotes inside are not escaped.
QString cell_debug_text(const CellValue& value) {
    switch (value.kind()) {
        case CellValue::Kind::Missing:
            return QStringLiteral("missing");
        case CellValue::Kind::Text:
            return QLatin1Char('"') + value.text() + QLatin1Char('"');
        case CellValue::Kind::Number:
            return double_text(value.number());
        case CellValue::Kind::Boolean:
            return value.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString();
}

}  // namespace heheng
