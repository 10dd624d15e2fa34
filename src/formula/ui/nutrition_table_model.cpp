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
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool NutritionTableModel::marked(int source_row) const {
    return source_row >= 0 && static_cast<size_t>(source_row) < marked_.size() &&
           marked_[static_cast<size_t>(source_row)];
}

QVariant NutritionTableModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && marked(source_row(index.row()))) {
        if (role == Qt::DecorationRole && index.column() == 0)
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        if (role == Qt::ForegroundRole) return QColor(theme::red());
        if (role == Qt::ToolTipRole) return note_;
    }
    return TextRowsModel::data(index, role);
}

}  // namespace heheng
