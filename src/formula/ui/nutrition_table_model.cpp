/*
 * Lays two kinds of marks over a table of plain texts without touching the texts. The setters
 * store the marks by source row and announce a change of the whole table; data() then answers the
 * icon, colour and tool tip roles from them and leaves the rest to TextRowsModel.
 */
#include "formula/ui/nutrition_table_model.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QStyle>

#include "common/ui/theme.h"

namespace heheng {

void NutritionTableModel::set_marks(std::vector<bool> marked, const QString& note) {
    marked_ = std::move(marked);
    note_ = note;
    // An empty table has no valid last index to report, so the signal is sent only when there are
    // rows.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool NutritionTableModel::marked(int source_row) const {
    return source_row >= 0 && static_cast<size_t>(source_row) < marked_.size() &&
           marked_[static_cast<size_t>(source_row)];
}

void NutritionTableModel::set_rounding_notes(std::vector<QString> notes) {
    rounding_notes_ = std::move(notes);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant NutritionTableModel::data(const QModelIndex& index, int role) const {
    // An invalid index gives -1, which becomes the largest size_t and so fails the bounds check
    // below.
    const auto row = static_cast<size_t>(index.isValid() ? source_row(index.row()) : -1);
    // Tested before the missing-data mark, so in a row that has both, the last cell shows the
    // rounding icon, colour and tool tip while the other cells stay red.
    if (index.isValid() && index.column() == columnCount() - 1 && row < rounding_notes_.size() &&
        !rounding_notes_[row].isEmpty()) {
        if (role == Qt::DecorationRole)
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
        if (role == Qt::ForegroundRole) return QColor(theme::dark_orange());
        if (role == Qt::ToolTipRole) return rounding_notes_[row];
    }
    if (index.isValid() && marked(source_row(index.row()))) {
        if (role == Qt::DecorationRole && index.column() == 0)
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        if (role == Qt::ForegroundRole) return QColor(theme::red());
        if (role == Qt::ToolTipRole) return note_;
    }
    return TextRowsModel::data(index, role);
}

}  // namespace heheng
