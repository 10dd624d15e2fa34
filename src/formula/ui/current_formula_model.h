#pragma once

#include <vector>

#include "common/ui/row_table_model.h"
#include "formula/nutrients.h"

namespace heheng {

// The current-formula table: 序号, 食物名称, 用量(g) over the lines of the
// formula being edited. Source rows are line indices; 序号 is the line
// number, or the display position after renumbering.
class CurrentFormulaModel : public RowTableModel {
    Q_OBJECT

public:
    explicit CurrentFormulaModel(const std::vector<FormulaLine>* lines, QObject* parent = nullptr);

    // One row per line in line order, numbered 1, 2, 3 ...
    void rebuild();
    // The rows of these lines (indices) show their new texts.
    void lines_changed(const std::vector<int>& lines);
    // Numbers the rows 1, 2, 3 ... from top to bottom in their shown order.
    void renumber();
    QString cell_text(int source_row, int column) const override;

private:
    const std::vector<FormulaLine>* lines_;
    std::vector<int> number_;
};

}  // namespace heheng
