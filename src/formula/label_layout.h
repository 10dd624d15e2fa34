#pragma once

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "formula/nutrition_formats.h"
#include "formula/nutrition_table.h"

namespace heheng {

// The layouts of the nutrition facts table: the vertical table, the
// horizontal one (横排) for packages too small for it, and the text format
// (文字格式) for the smallest packages.
enum class LabelFormat { Vertical, Horizontal, Text };

// The proposed table width of a format in millimetres (60 vertical, 100
// horizontal, 60 text).
double default_label_width_mm(LabelFormat format);
// The widths the dialog accepts, in millimetres.
double min_label_width_mm();
double max_label_width_mm();

// The table's fixed texts.
QString label_title();         // "营养成分表"
QStringList label_headings();  // "项目", "每100克", "营养素参考值%"
QString label_sentence();      // the 2025 edition's: "儿童青少年应避免过量摄入盐油糖。"
QString label_missing_mark();  // "*", after a row's item and before the note

// What the layout measures text with: the advance of one character (a
// grapheme cluster) and the font's ascent and descent, all in millimetres,
// for a font whose em size is `size_mm`; and the heights that a ruler
// measures on the print: the ink of the digits 0–9 from the top of the
// tallest to the bottom of the lowest, and that of an ideograph that fills
// its square.
class LabelTextMeasure {
public:
    virtual ~LabelTextMeasure() = default;
    virtual double advance(const QString& grapheme, bool bold, double size_mm) const = 0;
    virtual double ascent(bool bold, double size_mm) const = 0;
    virtual double descent(bool bold, double size_mm) const = 0;
    virtual double digit_height(bool bold, double size_mm) const = 0;
    virtual double ideograph_height(bool bold, double size_mm) const = 0;
};

// One character placed on the label: its left end on the baseline, in mm
// from the label's top left corner.
struct LabelChar {
    QString text;
    double x_mm = 0.0;
    double baseline_mm = 0.0;
    double size_mm = 0.0;
    double advance_mm = 0.0;
    bool bold = false;
};

// A straight line of the table.
struct LabelStroke {
    QLineF line_mm;
    double width_mm = 0.0;
};

// The whole label as drawn: its size, the table's frame and rules, and every
// character. Preview, PDF and PNG are painted from it.
struct LabelDrawing {
    QSizeF size_mm;
    QRectF frame_mm;
    double frame_width_mm = 0.0;
    std::vector<LabelStroke> strokes;
    std::vector<LabelChar> chars;
};

// A run of a text: from `start`, `length` UTF-16 code units.
struct TextSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// What goes onto the label: the rows of the nutrition table as the
// workbench shows them, which of them rest on missing data, the note about
// it (empty: none), the ingredient statement as the user edited it (line
// breaks kept; empty: no statement) with the runs of it set in bold, and
// the allergen statement beneath it (empty: none).
struct LabelInput {
    std::vector<NutritionRow> rows;
    std::vector<bool> marked;
    QString note;
    QString statement;
    std::vector<TextSpan> statement_bold;
    QString allergen_line;
    LabelFormat format = LabelFormat::Vertical;
    double width_mm = 60.0;
    // The table's amount and NRV% columns, one pair per basis; none: each
    // row's 每100克 and NRV%.
    std::vector<BasisColumn> columns;
    // The sentence under the table (the edition's; empty: none).
    QString sentence = label_sentence();
    // The text format's paragraph, drawn in place of the table.
    QString text;
    // The nutrition claims printed under the table.
    QStringList claims;
};

// Lays out the label: the table `width_mm` wide (clamped to the accepted
// widths) with a margin of 1 mm around everything, the claims, the note,
// the statement and the allergen statement beneath it, wrapped at the
// table's width.
// Every size follows the width; texts too wide for their cell are set
// smaller.
LabelDrawing build_label_drawing(const LabelInput& input, const LabelTextMeasure& measure);

// The texts of a drawing in reading order, one line per baseline from top
// to bottom, characters joined left to right; a gap of more than a third of
// the font size between two characters becomes one blank. The preview's
// accessible description.
QStringList label_drawing_lines(const LabelDrawing& drawing);

}  // namespace heheng
