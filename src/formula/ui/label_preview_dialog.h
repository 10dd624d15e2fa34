#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "formula/label_data.h"
#include "formula/label_layout.h"
#include "formula/label_settings.h"
#include "ingredients/ingredient_table.h"

class QBoxLayout;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QScrollArea;

namespace heheng {

class LabelLegibilityPanel;
class LabelStatementPanel;

// The label preview ("🏷️ 标签预览"): the nutrition facts table as it will
// print, in the vertical or the horizontal format and at a width in
// millimetres, the editable ingredient statement with the allergen
// statement beneath it (LabelStatementPanel), the legible-size check
// (LabelLegibilityPanel), and the exports to PDF, PNG (300 dpi) and the
// clipboard. The preview, the PDF and the PNG are painted by one painter
// from one drawing. What the preparer chose is handed out for keeping on
// each export and when the preview closes.
class LabelPreviewDialog : public QDialog {
    Q_OBJECT

public:
    // `rows` are the nutrition table's rows as the workbench computes them.
    // `table` gives the foods' label data, `settings` what the formula's
    // label was left with.
    LabelPreviewDialog(const std::vector<NutritionRow>& rows, const std::vector<FormulaLine>& lines,
                       const QString& formula_name, const IngredientTable& table,
                       const LabelSettings& settings, QWidget* parent);

    // What the label shows now, and its drawing.
    LabelInput label_input() const;
    LabelDrawing drawing() const { return drawing_; }
    // The format, width, surface and statement marks as chosen now.
    LabelSettings label_settings() const;

    void export_pdf();
    void export_png();
    void copy_image();

    void done(int result) override;

signals:
    // The settings to keep: on each export and when the preview closes.
    void settings_chosen(const heheng::LabelSettings& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts of the dialog: the preview area on the left, and beside it
    // the table's format and width, the editable statement, the exports.
    void build_preview(QBoxLayout* layout);
    void build_table_settings(QBoxLayout* side, QWidget* panel);
    void build_statement(QBoxLayout* side, QWidget* panel, const std::vector<FormulaLine>& lines,
                         const IngredientTable& table, const LabelSettings& settings);
    void build_exports(QBoxLayout* side, QWidget* panel);
    void format_changed();
    void refresh();
    void show_preview();
    // Asks for a target, refuses the program's data files, asks before
    // replacing a file and writes the bytes through a temporary file.
    void export_file(const QString& title, const QString& filter, const QString& suffix, bool pdf);
    // Before an export: the settings are kept, and a label below the legible
    // size goes out only when the preparer confirms it.
    bool confirm_export();

    std::vector<NutritionRow> rows_;
    std::vector<MissingNutrient> missing_;
    QString note_;
    QString formula_name_;
    LabelFormat format_ = LabelFormat::Vertical;
    double widths_[2] = {0, 0};  // per format, as last set
    LabelDrawing drawing_;

    QRadioButton* vertical_ = nullptr;
    QRadioButton* horizontal_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QLabel* size_ = nullptr;
    LabelStatementPanel* statement_ = nullptr;
    LabelLegibilityPanel* legibility_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* preview_ = nullptr;
};

}  // namespace heheng
