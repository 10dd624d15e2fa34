#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "formula/nutrients.h"
#include "formula/workbench_rules.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The formula being edited on the workbench: its lines, the formula it
// belongs to, the name shown in the toolbar, the shown input total and
// output weight, the saved flag and the remembered sort of its table.
// Widgets show it and call its operations; every change emits `changed`.
class FormulaDraft : public QObject {
    Q_OBJECT

public:
    explicit FormulaDraft(QObject* parent = nullptr) : QObject(parent) {}

    const std::vector<FormulaLine>& lines() const { return lines_; }
    bool empty() const { return lines_.empty(); }
    // The index of the first line of a food, or -1.
    long find_line(const QString& food_name) const;
    // The name of the formula the draft belongs to (the name it was created,
    // loaded, saved or renamed under).
    const QString& name() const { return name_; }
    // The name shown in the toolbar's name field (an import shows the new
    // name before the draft is saved under it).
    const QString& name_text() const { return name_text_; }
    // The shown input total and output weight, as texts: the redraw moves
    // the output weight with the input total, so the previous texts matter.
    const QString& input_total_text() const { return input_total_text_; }
    const QString& output_weight_text() const { return output_weight_text_; }
    bool saved() const { return saved_; }
    // True when the draft holds changes that no save has stored: the saved
    // flag is false and the draft is more than an empty formula without a
    // name.
    bool has_unsaved_changes() const;
    const std::optional<QString>& sort_column() const { return sort_column_; }
    bool sort_reverse() const { return sort_reverse_; }

    // Adds a line of a food with its ingredient copy and amount, or gives the
    // line of that name the new amount (it keeps its copy). Unsaved.
    void add_or_replace(const QString& food_name, const FieldMap& copy, double amount);
    // For each name, from the last to the first, removes the last line of
    // that name. Unsaved.
    void remove_lines(const QStringList& names);
    // Gives a line a new amount. Unsaved.
    void set_amount(size_t index, double amount);
    // Gives every line of a food a new ingredient copy; true when a line had
    // that food. The saved flag stays.
    bool refresh_lines(const QString& food_name, const FieldMap& copy);
    // Starts an empty formula of that name: saved, no sort.
    void start_new(const QString& name);
    // Takes over lines with their totals (a load, an import) before the
    // redraw, which then keeps the output weight. Name, sort and saved flag
    // stay as they are.
    void take_over(std::vector<FormulaLine> lines, const QString& input_total_text,
                   const QString& output_weight_text);
    void set_name(const QString& name);
    void set_name_text(const QString& text);
    void set_saved(bool saved);
    void set_sort(const std::optional<QString>& column, bool reverse);
    // The output weight as typed into its field or set by a rule.
    void set_output_weight_text(const QString& text);

    // The totals rule of the redraw (redraw_totals): the shown input total
    // becomes the lines' sum and the output weight moves with it.
    RedrawTotals apply_redraw_totals();
    // The 100 g check of the lines' label values for an input total and
    // output weight, both above 0; it passes while a line is above the
    // amount limit (no figures are shown then).
    Per100gPlausibility check_100g(double input_total, double output_weight) const;

signals:
    void changed();

private:
    std::vector<FormulaLine> lines_;
    QString name_;
    QString name_text_;
    QString input_total_text_ = QStringLiteral("0");
    QString output_weight_text_ = QStringLiteral("0");
    bool saved_ = true;
    std::optional<QString> sort_column_;
    bool sort_reverse_ = false;
};

}  // namespace heheng
