#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

#include "ingredients/field_map.h"
#include "ingredients/ingredient_rows.h"

namespace heheng {

// The eleven columns of the ingredient table, in their fixed order.
const QStringList& COLUMNS();
// Initial view widths of COLUMNS, in pixels.
const std::vector<int>& COL_WIDTHS();

// The optional columns of a food's label data, in this order: 致敏物质 (the
// allergen categories it contains), 可能含有致敏物质 (those it may contain
// through cross-contact in production) and 配料组成 (its own ingredients,
// joined by "、", in descending order as the producer lists them). A table
// carries them as further columns; an empty or missing field, or a table
// without the column, means "not yet recorded" (for the two allergen
// columns that is not the same as "无", none).
const QStringList& LABEL_COLUMNS();
const QString& ALLERGEN_COLUMN();     // 致敏物质
const QString& MAY_CONTAIN_COLUMN();  // 可能含有致敏物质
const QString& COMPOSITION_COLUMN();  // 配料组成
// COLUMNS followed by LABEL_COLUMNS: the fields that the modification log
// records.
const QStringList& LOGGED_COLUMNS();

// Whether a field of a label column holds a value: its text, trimmed, is
// not empty.
bool is_recorded(const Field& field);
// Whether a record's value for a column that the table lacks makes the
// table take that column: every value of COLUMNS and of any further column,
// but a label column only for a recorded value. So a table without the
// label columns, and its file, stay as they are until some food has one.
bool needs_column(const QString& column, const Field& value);

// The ingredient table: an ordered list of columns and the records in file
// order, each record's fields aligned with the columns.
struct IngredientTable {
    QStringList columns;
    IngredientRows rows;

    // An empty table with the eleven COLUMNS.
    static IngredientTable empty_with_columns();

    int column_index(const QString& name) const { return static_cast<int>(columns.indexOf(name)); }
    // The field of a row by column name; missing when the table lacks the column.
    Field field(size_t row, const QString& name) const;
    // The text form of a row's field by column name.
    QString text(size_t row, const QString& name) const { return field_text(field(row, name)); }
    // The first row whose food name equals `name` exactly, or -1.
    long find_first(const QString& name) const;
    // find_first of each name, in one pass over the table (a formula's lines
    // looked up together).
    std::vector<long> find_first_of_each(const QStringList& names) const;
    // A row as a record keyed by the table's columns.
    IngredientRecord record(size_t row) const;
    // The row's eleven COLUMNS fields in their text form (missing as "nan").
    FieldMap columns_text_copy(size_t row) const;
    // Appends a record; fields for columns it lacks are missing.
    void append(const IngredientRecord& record);
};

// True when a whole field text is one of the markers read as a missing field.
bool is_missing_marker(const QString& text);

// Reads the text of swyycf.txt (BOM skipped, any line ends, quoting). On
// failure returns nullopt and sets *error to the reason.
std::optional<IngredientTable> parse_ingredient_file(const QByteArray& bytes, QString* error);

// parse_ingredient_file with the records read in `part_count` parts of about
// equal size, each on a thread of its own (large files are read so); the
// table, or the failure with its reason, is the one of a single pass.
std::optional<IngredientTable> parse_ingredient_file_in_parts(const QByteArray& bytes, size_t part_count,
                                                              QString* error);

// Appends each of the eleven COLUMNS the table lacks, with the empty text
// (not missing) in every record.
void complete_columns(IngredientTable* table);

// The number of records worth one more thread when the table is written.
constexpr size_t kSerializeRowsPerThread = 20000;

// The bytes of swyycf.txt for a table: tab-separated UTF-8, CR LF line ends,
// fields with a tab, quote, CR or LF quoted. *line_starts (when given) gets
// where each record's line starts, and the size of the bytes at the end.
// A table of `rows_per_thread` records or more is written in parts on
// several threads (one part more for every further `rows_per_thread`
// records, up to the number of cores), which gives the same bytes.
QByteArray serialize_ingredient_file(const IngredientTable& table, std::vector<size_t>* line_starts = nullptr,
                                     size_t rows_per_thread = kSerializeRowsPerThread);
// Appends the line of one record, as serialize_ingredient_file writes it
// (CR LF included), to *out.
void append_ingredient_line(const IngredientTable& table, size_t row, QByteArray* out);

}  // namespace heheng
