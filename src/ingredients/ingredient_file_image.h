#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "ingredients/ingredient_rows.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The bytes of swyycf.txt as last written for a table, with where each
// record's line starts. After a change of a few records the next bytes are
// made from these: the lines of the records that the change left as they
// were are kept, and only the others are written anew (in place when few
// lines change), which gives exactly what serialize_ingredient_file gives.
class IngredientFileImage {
public:
    // The bytes of `table`, written whole.
    explicit IngredientFileImage(const IngredientTable& table);

    const QByteArray& bytes() const { return bytes_; }
    size_t records() const { return starts_.size() - 1; }

    // Makes the image that of `table`, whose record r has the line of the
    // image's record kept[r] (-1: its line is written anew). Kept records
    // must keep their order. A table with other columns than the image's,
    // or kept records out of order, is written whole.
    void update(const IngredientTable& table, const std::vector<long>& kept);

private:
    struct Edit {
        size_t begin;  // the image's bytes [begin, end) give way to `text`
        size_t end;
        QByteArray text;
    };
    void apply_in_place(const std::vector<Edit>& edits);
    void apply_by_copy(const std::vector<Edit>& edits);

    QByteArray bytes_;
    std::vector<size_t> starts_;
    QStringList columns_;
};

// For each record of `after`, the record of `before` whose fields it holds
// unchanged, or -1. `after` must be `before` changed by setting fields,
// appending records or removing records (texts are only appended to a
// column's buffer and never move, so equal positions are equal fields):
// records are paired by position when the count stayed or grew, and in
// order past the removed ones when it shrank. All -1 when the widths differ.
std::vector<long> kept_records(const IngredientRows& before, const IngredientRows& after);

}  // namespace heheng
