#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace heheng {

// A table model over rows that live elsewhere: the model shows a vector of
// source-row ids (the display order) and asks its subclass for the texts.
// Filling, filtering and sorting only rebuild the id vector, so large tables
// need no widget per row.
class RowTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RowTableModel(QStringList headings, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text that a source row shows in a column.
    virtual QString cell_text(int source_row, int column) const = 0;

    const QStringList& headings() const { return headings_; }
    // Replaces the shown rows (source-row ids in display order).
    void set_display(std::vector<int> rows);
    const std::vector<int>& display() const { return display_; }
    int source_row(int display_row) const { return display_[static_cast<size_t>(display_row)]; }
    // Reorders the shown rows by one column with the shared column sort.
    void sort_by(int column, bool reverse);
    // The shown rows in the order of the shared column sort by one column;
    // a subclass may give the same order faster from its own storage.
    virtual std::vector<int> sorted_display(int column, bool reverse) const;
    // Horizontal alignment of the cells of every column.
    void set_alignment(Qt::Alignment alignment) { alignment_ = alignment; }

private:
    QStringList headings_;
    std::vector<int> display_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

}  // namespace heheng
