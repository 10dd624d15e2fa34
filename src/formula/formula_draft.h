#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "formula/label_data.h"
#include "formula/nutrients.h"
#include "formula/nutrition_figures.h"
#include "formula/nutrition_table.h"
#include "formula/workbench_rules.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The formula being edited on the workbench: its lines, the formula it
// belongs to, the name shown in the toolbar, the shown input total and
// output weight, the saved flag and the remembered sort of its table, and
// the nutrition table of it all. Commands call its operations; views show
// it and follow its signals, which say what a change touched, so that each
// view redraws only that.
class FormulaDraft : public QObject {
    Q_OBJECT

public:
    // A part of the draft other than its lines.
    enum class Field { Name, NameText, Totals, Saved, Sort };
    Q_ENUM(Field)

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
    // The shown input total and output weight, as texts: the end of a change
    // of the lines (update_totals) moves the output weight with the input
    // total, so the previous texts matter.
    const QString& input_total_text() const { return input_total_text_; }
    const QString& output_weight_text() const { return output_weight_text_; }
    bool saved() const { return saved_; }
    // True when the draft holds changes that no save has stored: the saved
    // flag is false and the draft is more than an empty formula without a
    // name.
    bool has_unsaved_changes() const;
    const std::optional<QString>& sort_column() const { return sort_column_; }
    bool sort_reverse() const { return sort_reverse_; }

    // The nutrition table of the lines for the shown output weight at the
    // draft's rounding stage (compute_nutrition_table), made once per
    // change: what the workbench shows, the label draws and the export
    // writes.
    const std::vector<NutritionRow>& nutrition_rows() const;
    // Where the table rounds (the installation's setting; per line at first).
    RoundingStage rounding_stage() const { return rounding_stage_; }
    // Beside each row of the table, the value from the lines' unrounded
    // values and what rounding hid (calculated_values), made once per change.
    const std::vector<CalculatedValue>& calculated_values() const;
    // The nutrients of the table that rest on missing data (missing_label_data).
    const std::vector<MissingNutrient>& missing_data() const;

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
    // Takes over lines with their totals (a load, an import) before
    // update_totals, which then keeps the output weight. Name, sort and
    // saved flag stay as they are.
    void take_over(std::vector<FormulaLine> lines, const QString& input_total_text,
                   const QString& output_weight_text);
    void set_name(const QString& name);
    void set_name_text(const QString& text);
    void set_saved(bool saved);
    void set_sort(const std::optional<QString>& column, bool reverse);
    // Rounds the table at another stage; the lines' values stay as they are.
    void set_rounding_stage(RoundingStage stage);
    // The output weight as typed into its field or set by a rule.
    void set_output_weight_text(const QString& text);

    // The totals rule that ends every change of the lines (redraw_totals):
    // the shown input total becomes the lines' sum and the output weight
    // moves with it.
    RedrawTotals apply_redraw_totals();
    // The 100 g check of the lines' label values for an input total and
    // output weight, both above 0; it passes while a line is above the
    // amount limit (no figures are shown then).
    Per100gPlausibility check_100g(double input_total, double output_weight) const;
    // check_100g; when it fails, plausibility_failed is emitted and then the
    // output weight becomes the input total. False when it failed.
    bool apply_100g_check(const Number& input_total, double output_weight);
    // What ends every change of the lines, a load and the return to the
    // workbench: apply_redraw_totals, then apply_100g_check when both
    // totals are above 0.
    void update_totals();

signals:
    // Lines were added or removed, or all of them replaced.
    void lines_reset();
    // These lines (indices) kept their places and got a new amount or
    // ingredient copy, and with it new nutrients.
    void lines_changed(const std::vector<int>& lines);
    // A part other than the lines changed.
    void field_changed(heheng::FormulaDraft::Field field);
    // The nutrition table changed with the lines or the output weight.
    void nutrition_changed();
    // The 100 g check failed with this sum; the output weight becomes the
    // input total right after.
    void plausibility_failed(double sum);

private:
    // After a change of the lines or of the output weight: the nutrition
    // table is made again on its next use.
    void figures_changed();
    void mark_unsaved();

    std::vector<FormulaLine> lines_;
    QString name_;
    QString name_text_;
    QString input_total_text_ = QStringLiteral("0");
    QString output_weight_text_ = QStringLiteral("0");
    bool saved_ = true;
    std::optional<QString> sort_column_;
    bool sort_reverse_ = false;
    RoundingStage rounding_stage_ = RoundingStage::PerLine;
    mutable std::optional<std::vector<NutritionRow>> nutrition_rows_;
    mutable std::optional<std::vector<CalculatedValue>> calculated_values_;
    mutable std::optional<std::vector<MissingNutrient>> missing_data_;
};

}  // namespace heheng
