#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "formula/label_data.h"
#include "formula/label_layout.h"
#include "formula/label_settings.h"
#include "formula/nutrition_claims.h"
#include "formula/ui/label_preview_context.h"
#include "ingredients/ingredient_table.h"

class QBoxLayout;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QScrollArea;

namespace heheng {

class ClaimsSection;
class LabelBasisSection;
class LabelLegibilityPanel;
class LabelStatementPanel;

// The label preview ("🏷️ 标签预览"): the nutrition facts table as it will
// print, in the vertical, the horizontal or the text format and at a width
// in millimetres, at an edition of the standard, per 100 g or 100 mL and per
// serving, the ticked nutrition claims under it, the editable ingredient
// statement with the allergen statement beneath it (LabelStatementPanel),
// the legible-size check (LabelLegibilityPanel), and the exports to PDF,
// PNG (300 dpi) and the clipboard. The preview, the PDF and the PNG are
// painted by one painter from one drawing. The choices are the formula's
// label settings, restored when the preview opens and saved on export and
// when it closes (the edited statement only when it is to be kept).
class LabelPreviewDialog : public QDialog {
    Q_OBJECT

public:
    // The formula's lines and output-weight text, with the stage the
    // workbench rounds at; `table` gives the foods' label data.
    LabelPreviewDialog(const std::vector<FormulaLine>& lines, const QString& output_text,
                       const QString& formula_name, RoundingStage stage, LabelPreviewContext context,
                       const IngredientTable& table, QWidget* parent);

    // What the label shows now, and its drawing.
    LabelInput label_input() const;
    LabelDrawing drawing() const { return drawing_; }

    void export_pdf();
    void export_png();
    void copy_image();
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts of the dialog: the preview area on the left, and beside it
    // the table's format and width, the editable statement, the exports.
    void build_preview(QBoxLayout* layout);
    void build_table_settings(QBoxLayout* side, QWidget* panel);
    void build_statement(QBoxLayout* side, QWidget* panel, const std::vector<FormulaLine>& lines,
                         const IngredientTable& table);
    void build_exports(QBoxLayout* side, QWidget* panel);
    void format_changed();
    // The figures at the chosen edition, and the claims judged on them.
    void figures_changed();
    void update_claims();
    // The ticked claims that the figures no longer meet, with why.
    std::vector<std::pair<QString, QString>> failed_claims() const;
    // False, after saying which ticked claims fail and why, when one does.
    bool claims_hold();
    // A label below the legible size, or in the text format on a package
    // too large for it, goes out only when the preparer confirms it.
    bool confirm_legible();
    ProductState product_state() const;
    std::vector<LabelBasis> bases() const;
    void save_settings();
    void refresh();
    void show_preview();
    // Asks for a target, refuses the program's data files, asks before
    // replacing a file and writes the bytes through a temporary file.
    void export_file(const QString& title, const QString& filter, const QString& suffix, bool pdf);

    std::vector<FormulaLine> lines_;
    QString output_text_;
    RoundingStage stage_;
    LabelPreviewContext context_;
    LabelSettings settings_;
    LabelSettings saved_;  // as last read or written
    NutritionFigures figures_;
    std::optional<NutritionFigures> reference_;
    std::vector<NutritionRow> rows_;
    std::vector<MissingNutrient> missing_;
    std::vector<bool> marked_;
    QString note_;
    QString formula_name_;
    LabelFormat format_ = LabelFormat::Vertical;
    double widths_[3] = {0, 0, 0};  // per format, as last set
    LabelDrawing drawing_;

    QRadioButton* vertical_ = nullptr;
    QRadioButton* horizontal_ = nullptr;
    QRadioButton* text_ = nullptr;
    LabelBasisSection* basis_ = nullptr;
    ClaimsSection* claims_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QLabel* size_ = nullptr;
    LabelStatementPanel* statement_ = nullptr;
    LabelLegibilityPanel* legibility_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* preview_ = nullptr;
};

}  // namespace heheng
