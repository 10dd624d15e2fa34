/*
 * Supplies the workbench's tables with cell text, row numbers and warning marks, and checks what
 * is typed as an output weight. The models tell a source row, the position in the data, from a
 * display row, the position on screen; cell text, numbers and marks are kept by source row and so
 * survive reordering.
 */
#include "formula/ui/workbench_models.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QLineEdit>
#include <QStyle>
#include <numeric>

#include "common/number_text.h"
#include "common/ui/theme.h"
#include "formula/workbench_rules.h"

namespace heheng {

QString PickerModel::cell_text(int source_row, int column) const {
    if (source_row < 0 || static_cast<size_t>(source_row) >= table_->rows.size()) return QString();
    return IngredientTableModel::cell_text(source_row, column);
}

std::vector<int> PickerModel::filter_rows(const QString& search_text) {
    // The search index is rebuilt only when it was not built for the present table, so repeated
    // searches reuse it.
    if (!index_.built_for(*table_)) index_.rebuild(*table_);
    return index_.filter(search_text);
}

// The lines are not copied: the vector must outlive the model, and rebuild() must follow when
// lines are added or removed.
CurrentFormulaModel::CurrentFormulaModel(const std::vector<FormulaLine>* lines, QObject* parent)
    : RowTableModel({QStringLiteral("序号"), QStringLiteral("食物名称"), QStringLiteral("用量(g)")}, parent),
      lines_(lines) {}

void CurrentFormulaModel::rebuild() {
    std::vector<int> order(lines_->size());
    std::iota(order.begin(), order.end(), 0);
    number_.resize(order.size());
    for (size_t i = 0; i < number_.size(); ++i) number_[i] = static_cast<int>(i) + 1;
    set_display(std::move(order));
}

// Numbers the rows by their place on screen: the order {2, 0, 1} gives source row 2 the number 1,
// row 0 the number 2 and row 1 the number 3. number_ must already have been sized by rebuild().
void CurrentFormulaModel::renumber() {
    const auto& order = display();
    for (size_t pos = 0; pos < order.size(); ++pos)
        number_[static_cast<size_t>(order[pos])] = static_cast<int>(pos) + 1;
    if (!order.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(order.size()) - 1, 0));
}

QString CurrentFormulaModel::cell_text(int source_row, int column) const {
    if (source_row < 0 || static_cast<size_t>(source_row) >= lines_->size()) return QString();
    const FormulaLine& line = (*lines_)[static_cast<size_t>(source_row)];
    switch (column) {
        case 0:
            // A line added since the last rebuild() has no number yet and shows an empty cell.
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

void NutritionTableModel::set_marks(std::vector<bool> marked, const QString& note) {
    marked_ = std::move(marked);
    note_ = note;
    // An empty table has no last row to name in the signal.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool NutritionTableModel::marked(int source_row) const {
    return source_row >= 0 && static_cast<size_t>(source_row) < marked_.size() &&
           marked_[static_cast<size_t>(source_row)];
}

QVariant NutritionTableModel::data(const QModelIndex& index, int role) const {
    // The view's row is translated first, because marks belong to source rows.
    if (index.isValid() && marked(source_row(index.row()))) {
        if (role == Qt::DecorationRole && index.column() == 0)
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        if (role == Qt::ForegroundRole) return QColor(theme::red());
        if (role == Qt::ToolTipRole) return note_;
    }
    return TextRowsModel::data(index, role);
}

// There is no Intermediate state, so a keystroke that makes the text unacceptable is refused at
// once.
QValidator::State OutputWeightValidator::validate(QString& input, int&) const {
    return accepts_output_weight_text(input) ? Acceptable : Invalid;
}

void set_output_weight_text(QLineEdit* field, const QString& text) {
    const QValidator* validator = field->validator();
    // The validator is detached while the text is set, so it is not consulted for it, and the same
    // one returns for later typing.
    field->setValidator(nullptr);
    field->setText(text);
    field->setValidator(validator);
}

}  // namespace heheng
