#pragma once

#include <QString>
#include <variant>
#include <vector>

namespace heheng {

// The value of one spreadsheet cell: missing (an empty cell), a text, a
// number or a truth value. Readers give empty cells, and texts that are
// empty, as missing; writers write a missing value as an empty cell.
class CellValue {
public:
    enum class Kind { Missing, Text, Number, Boolean };

    CellValue() = default;  // missing
    static CellValue from_text(const QString& text);
    static CellValue from_number(double value);
    static CellValue from_bool(bool value);

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool is_missing() const { return kind() == Kind::Missing; }
    bool is_text() const { return kind() == Kind::Text; }
    bool is_number() const { return kind() == Kind::Number; }
    bool is_bool() const { return kind() == Kind::Boolean; }

    // The text of a text cell; an empty text for the other kinds.
    const QString& text() const;
    // The value of a number cell; 0 for the other kinds.
    double number() const;
    // The value of a truth-value cell; false for the other kinds.
    bool boolean() const;

    friend bool operator==(const CellValue& a, const CellValue& b) { return a.value_ == b.value_; }
    friend bool operator!=(const CellValue& a, const CellValue& b) { return !(a == b); }

private:
    std::variant<std::monostate, QString, double, bool> value_;
};

// A sheet's cells by position: rows[0] is sheet row 1, rows[r][0] column A.
// Rows may differ in length; a position beyond the end of its row, or a row
// beyond the last one, is a missing value.
using CellRow = std::vector<CellValue>;
using CellGrid = std::vector<CellRow>;

// The value at a position of a grid, missing when outside it.
const CellValue& grid_value(const CellGrid& grid, int row, int column);

}  // namespace heheng
