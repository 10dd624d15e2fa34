#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "formula/label_data.h"
#include "formula/label_layout.h"

class QBoxLayout;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;

namespace heheng {

// The label preview ("🏷️ 标签预览"): the nutrition facts table as it will
// print, in the vertical or the horizontal format and at a width in
// millimetres, the editable ingredient statement beneath it, and the
// exports to PDF, PNG (300 dpi) and the clipboard. The preview, the PDF and
// the PNG are painted by one painter from one drawing. The edited statement
// goes onto the exports and is not stored.
class LabelPreviewDialog : public QDialog {
    Q_OBJECT

public:
    // `rows` are the nutrition table's rows as the workbench computes them.
    LabelPreviewDialog(const std::vector<NutritionRow>& rows, const std::vector<FormulaLine>& lines,
                       const QString& formula_name, QWidget* parent);

    // What the label shows now, and its drawing.
    LabelInput label_input() const;
    LabelDrawing drawing() const { return drawing_; }

    void export_pdf();
    void export_png();
    void copy_image();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts of the dialog: the preview area on the left, and beside it
    // the table's format and width, the editable statement, the exports.
    void build_preview(QBoxLayout* layout);
    void build_table_settings(QBoxLayout* side, QWidget* panel);
    void build_statement(QBoxLayout* side, QWidget* panel, const std::vector<FormulaLine>& lines);
    void build_exports(QBoxLayout* side, QWidget* panel);
    void format_changed();
    void refresh();
    void show_preview();
    // Asks for a target, refuses the program's data files, asks before
    // replacing a file and writes the bytes through a temporary file.
    void export_file(const QString& title, const QString& filter, const QString& suffix, bool pdf);

    std::vector<NutritionRow> rows_;
    std::vector<bool> marked_;
    QString note_;
    QString formula_name_;
    LabelFormat format_ = LabelFormat::Vertical;
    double widths_[2] = {0, 0};  // per format, as last set
    LabelDrawing drawing_;

    QRadioButton* vertical_ = nullptr;
    QRadioButton* horizontal_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QLabel* size_ = nullptr;
    QPlainTextEdit* statement_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* preview_ = nullptr;
};

}  // namespace heheng
