/*
 * Feeds the current-formula table from a vector of lines that it points to but does not own.
 * Display rows lead to line indices, and number_ holds each line's shown number under that index.
 * When lines are added or removed, rebuild() must run; a changed text needs only lines_changed().
 */
#include "formula/ui/current_formula_model.h"

#include <algorithm>
#include <numeric>

#include "common/number_text.h"

namespace heheng {

CurrentFormulaModel::CurrentFormulaModel(const std::vector<FormulaLine>* lines, QObject* parent)
    : RowTableModel({QStringLiteral("序号"), QStringLiteral("食物名称"), QStringLiteral("用量(g)")}, parent),
      lines_(lines) {}

void CurrentFormulaModel::rebuild() {
    std::vector<int> order(lines_->size());
    std::iota(order.begin(), order.end(), 0);
    // The numbers are filled before set_display puts the rows in use, so cell_text finds one for
    // each line.
    number_.resize(order.size());
    for (size_t i = 0; i < number_.size(); ++i) number_[i] = static_cast<int>(i) + 1;
    set_display(std::move(order));
}

void CurrentFormulaModel::lines_changed(const std::vector<int>& lines) {
    const auto& order = display();
    for (size_t pos = 0; pos < order.size(); ++pos) {
        if (std::find(lines.begin(), lines.end(), order[pos]) == lines.end()) continue;
        const int row = static_cast<int>(pos);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

void CurrentFormulaModel::renumber() {
    const auto& order = display();
    for (size_t pos = 0; pos < order.size(); ++pos)
        number_[static_cast<size_t>(order[pos])] = static_cast<int>(pos) + 1;
    if (!order.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(order.size()) - 1, 0));
}

QString CurrentFormulaModel::cell_text(int source_row, int column) const {
    // The vector can shrink before the next rebuild; a stale row then gives an empty text and does
    // not read past the end.
    if (source_row < 0 || static_cast<size_t>(source_row) >= lines_->size()) return QString();
    const FormulaLine& line = (*lines_)[static_cast<size_t>(source_row)];
    switch (column) {
        case 0:
            return static_cast<size_t>(source_row) < number_.size()
                       ? int_text(number_[static_cast<size_t>(source_row)])
                       : QString();
        case 1:
            return line.name;
        case 2:
            return number_text(line.amount);
        default:
            return QString();
    }
}

}  // namespace heheng
