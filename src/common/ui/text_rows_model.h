#pragma once

#include <QStringList>
#include <vector>

#include "common/ui/row_table_model.h"

namespace heheng {

// A table model over rows of ready-made texts (small lists such as the user
// list and the formula lists).
class TextRowsModel : public RowTableModel {
    Q_OBJECT

public:
    explicit TextRowsModel(QStringList headings, QObject* parent = nullptr)
        : RowTableModel(std::move(headings), parent) {}

    // Replaces all rows and shows them in the given order.
    void set_rows(std::vector<QStringList> rows);
    const std::vector<QStringList>& rows() const { return rows_; }
    QString cell_text(int source_row, int column) const override;

private:
    std::vector<QStringList> rows_;
};

}  // namespace heheng
