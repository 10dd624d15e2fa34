/*
 * Presents rows of text through an indirection: display_ lists row ids in display order, and a
 * view row is turned into an id before cell_text() is asked for its text. Filling the table resets
 * the model, while sorting only reorders display_ and moves the persistent indexes along.
 */
#include "common/ui/row_table_model.h"

#include "common/table_sort.h"

namespace heheng {

RowTableModel::RowTableModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), headings_(std::move(headings)) {}

// A valid parent has no children, as the table is flat.
int RowTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(display_.size());
}

int RowTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cell_text(source_row(index.row()), index.column());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignment_);
    return QVariant();
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headings_.size())
        return headings_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The reset invalidates persistent indexes, so a view loses its selection here, unlike in
// sort_by().
void RowTableModel::set_display(std::vector<int> rows) {
    beginResetModel();
    display_ = std::move(rows);
    endResetModel();
}

std::vector<int> RowTableModel::sorted_display(int column, bool reverse) const {
    return sort_rows_by_text(
        display_, [&](int row) { return cell_text(row, column); }, reverse);
}

void RowTableModel::sort_by(int column, bool reverse) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(before.size()));
    // The ids must be collected before display_ is replaced, while the indexes still match the old
    // order.
    for (const QModelIndex& i : before) ids.push_back(source_row(i.row()));
    display_ = sorted_display(column, reverse);
    if (!before.isEmpty()) {
        // Keep selections and current items on the same rows after the move.
        std::vector<int> position_of_id;
        // Inverts display_, from position to id into id to position: {4, 0, 2} gives {1, -1, 2,
        // -1, 0}, with -1 for ids not shown. Ids must not be negative, as they serve as vector
        // indexes.
        for (size_t pos = 0; pos < display_.size(); ++pos) {
            size_t id = static_cast<size_t>(display_[pos]);
            if (id >= position_of_id.size()) position_of_id.resize(id + 1, -1);
            position_of_id[id] = static_cast<int>(pos);
        }
        // Entry k of the new list must belong to entry k of the old one, with its column
        // unchanged.
        QModelIndexList after;
        for (qsizetype k = 0; k < before.size(); ++k)
            after << index(position_of_id[static_cast<size_t>(ids[static_cast<size_t>(k)])],
                           before[k].column());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace heheng
