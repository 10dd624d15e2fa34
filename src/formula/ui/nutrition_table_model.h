#pragma once

#include <QString>
#include <vector>

#include "common/ui/text_rows_model.h"

namespace heheng {

// The workbench's nutrition table: rows of texts as computed, a mark on the
// rows whose figure rests on missing data (a warning icon before the item,
// red text, the note as tool tip), and a mark on the rows whose label value
// the rounding per line changed (an icon in the last column, 计算值, with
// what was rounded away as its tool tip). The texts themselves never carry
// a mark, so what is copied from the table stays as computed.
class NutritionTableModel : public TextRowsModel {
    Q_OBJECT

public:
    using TextRowsModel::TextRowsModel;

    // Marks rows (by row, in table order) and sets the note shown as their
    // tool tip; no marks when `marked` is empty.
    void set_marks(std::vector<bool> marked, const QString& note);
    bool marked(int source_row) const;
    // The rounding notes by row (empty: no mark).
    void set_rounding_notes(std::vector<QString> notes);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<bool> marked_;
    QString note_;
    std::vector<QString> rounding_notes_;
};

}  // namespace heheng
