#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

#include <optional>

#include "formula/label_layout.h"
#include "formula/label_legibility.h"

class QPainter;

namespace heheng {

// The label's font: the platform's CJK sans-serif font (Microsoft YaHei on
// Windows, Noto Sans CJK SC on Linux), at a pixel size.
QFont label_font(bool bold, int pixel_size);

// The label laid out with the metrics of the label's font.
LabelDrawing make_label_drawing(const LabelInput& input);

// The label's text sizes against the legible-size rule, measured with the
// label's font (check_label_legibility).
LabelLegibility label_legibility(const LabelInput& input, std::optional<double> surface_cm2);

// Paints a drawing with its top left corner at the painter's origin, onto a
// device with `dots_per_mm` device pixels per millimetre. The one painter of
// the preview, the PDF and the PNG.
void paint_label(QPainter& painter, const LabelDrawing& drawing, double dots_per_mm);

// The drawing on white at `dpi` (which the image records).
QImage render_label_image(const LabelDrawing& drawing, double dpi);

// The resolution of the PNG export and of the copied image.
constexpr double kLabelImageDpi = 300.0;

// A PDF of one page the size of the label, fonts embedded, whose text reads
// back as the characters drawn.
QByteArray label_pdf_bytes(const LabelDrawing& drawing, const QString& title);
// A grey-scale PNG of the label at 300 dpi.
QByteArray label_png_bytes(const LabelDrawing& drawing);

}  // namespace heheng
