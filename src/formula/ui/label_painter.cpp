#include "formula/ui/label_painter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSet>
#include <cmath>
#include <map>

#include "common/pdf_unicode_map.h"

namespace heheng {

namespace {

// Drawing coordinates: hundredths of a millimetre, so that font pixel sizes
// (whole numbers) follow the layout closely.
constexpr double kUnitsPerMm = 100.0;
// The font size the measure reads its metrics at; advances scale linearly.
constexpr int kMeasurePixels = 1000;

// The digits whose ink a ruler measures, and an ideograph that fills its
// square, whose ink is as tall as the label's Chinese text stands.
const QString kDigits = QStringLiteral("0123456789");
const QString kFullIdeograph = QStringLiteral("国");

class QtLabelMeasure : public LabelTextMeasure {
public:
    QtLabelMeasure()
        : regular_(label_font(false, kMeasurePixels)),
          bold_(label_font(true, kMeasurePixels)),
          digit_heights_{regular_.tightBoundingRect(kDigits).height(),
                         bold_.tightBoundingRect(kDigits).height()},
          ideograph_heights_{regular_.tightBoundingRect(kFullIdeograph).height(),
                             bold_.tightBoundingRect(kFullIdeograph).height()} {}

    double advance(const QString& grapheme, bool bold, double size_mm) const override {
        QHash<QString, double>& cache = bold ? bold_cache_ : regular_cache_;
        auto it = cache.constFind(grapheme);
        if (it == cache.constEnd())
            it = cache.insert(grapheme, (bold ? bold_ : regular_).horizontalAdvance(grapheme));
        return *it / kMeasurePixels * size_mm;
    }
    double ascent(bool bold, double size_mm) const override {
        return (bold ? bold_ : regular_).ascent() / kMeasurePixels * size_mm;
    }
    double descent(bool bold, double size_mm) const override {
        return (bold ? bold_ : regular_).descent() / kMeasurePixels * size_mm;
    }
    double digit_height(bool bold, double size_mm) const override {
        return digit_heights_[bold ? 1 : 0] / kMeasurePixels * size_mm;
    }
    double ideograph_height(bool bold, double size_mm) const override {
        return ideograph_heights_[bold ? 1 : 0] / kMeasurePixels * size_mm;
    }

private:
    QFontMetricsF regular_;
    QFontMetricsF bold_;
    // Regular, bold; at kMeasurePixels.
    double digit_heights_[2];
    double ideograph_heights_[2];
    // advance() is const but fills these caches, so one measure must not be shared between
    // threads.
    mutable QHash<QString, double> regular_cache_;
    mutable QHash<QString, double> bold_cache_;
};

// Writers of PDF text maps give a glyph shared by several characters the
// lowest of them (see pdf_unicode_map.h). The label's own characters are
// known: a mapped character that the label does not hold but that shares
// its glyph with one it holds is replaced by that one.
QByteArray with_drawn_characters(const QByteArray& pdf, const LabelDrawing& drawing) {
    QSet<char16_t> drawn;
    for (const LabelChar& c : drawing.chars)
        if (c.text.size() == 1) drawn.insert(c.text.front().unicode());
    std::map<char16_t, char16_t> replacements;
    // The regular font goes first, and a character it finds a replacement for is not looked up
    // again in the bold one.
    for (const bool bold : {false, true}) {
        const QRawFont font = QRawFont::fromFont(label_font(bold, kMeasurePixels));
        if (!font.isValid()) continue;
        QHash<quint32, char16_t> drawn_by_glyph;
        for (const char16_t c : drawn) {
            const QList<quint32> g = font.glyphIndexesForString(QString(QChar(c)));
            // Glyph 0 stands for a character the font lacks. Matching on it would pair unrelated
            // characters that are merely both missing.
            if (g.size() == 1 && g.front() != 0) drawn_by_glyph.insert(g.front(), c);
        }
        for (const char16_t mapped : pdf_to_unicode_characters(pdf)) {
            // If the font draws U+2F00 and U+4E00 with one glyph and the label holds only U+4E00,
            // a mapped U+2F00 is replaced by U+4E00. A mapped character that the label does hold
            // stays as it is.
            if (drawn.contains(mapped) || replacements.count(mapped)) continue;
            const QList<quint32> g = font.glyphIndexesForString(QString(QChar(mapped)));
            if (g.size() == 1 && g.front() != 0 && drawn_by_glyph.contains(g.front()))
                replacements[mapped] = drawn_by_glyph.value(g.front());
        }
    }
    return replacements.empty() ? pdf : replace_pdf_to_unicode_characters(pdf, replacements);
}

}  // namespace

QFont label_font(bool bold, int pixel_size) {
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("PingFang SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("SimHei")});
    font.setStyleHint(QFont::SansSerif);
    // Hinting could change advances from size to size, and the measure relies on their scaling
    // linearly from 1000 pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Characters are measured and painted one at a time, so kerning between neighbours has no
    // place in the widths.
    font.setKerning(false);
    font.setBold(bold);
    // A pixel size, unlike a point size, does not depend on the device's resolution; the scale set
    // in paint_label() does that conversion alone.
    font.setPixelSize(pixel_size);
    return font;
}

LabelDrawing make_label_drawing(const LabelInput& input) {
    const QtLabelMeasure measure;
    return build_label_drawing(input, measure);
}

LabelLegibility label_legibility(const LabelInput& input, std::optional<double> surface_cm2) {
    const QtLabelMeasure measure;
    return check_label_legibility(input, measure, surface_cm2);
}

void paint_label(QPainter& painter, const LabelDrawing& drawing, double dots_per_mm) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // One painter unit becomes 0.01 mm on any device: at 300 dpi (11.81 dots per mm) the factor is
    // about 0.118.
    painter.scale(dots_per_mm / kUnitsPerMm, dots_per_mm / kUnitsPerMm);
    const QColor ink(Qt::black);

    QPen pen(ink);
    // Strokes end exactly at their end points; Qt's default square cap would lengthen them by half
    // the pen width.
    pen.setCapStyle(Qt::FlatCap);
    for (const LabelStroke& s : drawing.strokes) {
        pen.setWidthF(s.width_mm * kUnitsPerMm);
        painter.setPen(pen);
        const QLineF& l = s.line_mm;
        painter.drawLine(QLineF(l.p1() * kUnitsPerMm, l.p2() * kUnitsPerMm));
    }
    pen.setWidthF(drawing.frame_width_mm * kUnitsPerMm);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF& f = drawing.frame_mm;
    painter.drawRect(QRectF(f.topLeft() * kUnitsPerMm, f.size() * kUnitsPerMm));

    // Each character on its own: its place comes from the layout, and a
    // character alone keeps the glyph of the font's character map (a run of
    // Latin digits would otherwise take alternate glyphs that a PDF text
    // map cannot name).
    painter.setPen(ink);
    // No character has this size, so the first one painted always sets the font.
    int current_pixels = -1;
    bool current_bold = false;
    for (const LabelChar& c : drawing.chars) {
        if (c.text.trimmed().isEmpty()) continue;
        // A size of 2.117 mm gives 211.7, rounded to 212 pixels. The lower bound is there because
        // a font's pixel size must be positive.
        const int pixels = std::max(1, static_cast<int>(std::lround(c.size_mm * kUnitsPerMm)));
        if (pixels != current_pixels || c.bold != current_bold) {
            painter.setFont(label_font(c.bold, pixels));
            current_pixels = pixels;
            current_bold = c.bold;
        }
        painter.drawText(QPointF(c.x_mm * kUnitsPerMm, c.baseline_mm * kUnitsPerMm), c.text);
    }
    painter.restore();
}

QImage render_label_image(const LabelDrawing& drawing, double dpi) {
    const double dots_per_mm = dpi / 25.4;
    // Rounded up so that no part of the last dot is cut off: 60 mm at 300 dpi is 708.66 dots, so
    // 709. A null-sized image could not be painted on, hence at least 1.
    QImage image(std::max(1, static_cast<int>(std::ceil(drawing.size_mm.width() * dots_per_mm))),
                 std::max(1, static_cast<int>(std::ceil(drawing.size_mm.height() * dots_per_mm))),
                 QImage::Format_RGB32);
    const int dots_per_metre = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint_label(painter, drawing, dots_per_mm);
    painter.end();
    return image;
}

QByteArray label_pdf_bytes(const LabelDrawing& drawing, const QString& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer is read, so the bytes are those of
        // a finished document.
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageSize(
            QPageSize(drawing.size_mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        // With margins the painter's origin would move inwards and the label would no longer line
        // up with the page.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("禾衡"));
        QPainter painter(&writer);
        paint_label(painter, drawing, writer.resolution() / 25.4);
        painter.end();
    }
    return with_drawn_characters(buffer.data(), drawing);
}

QByteArray label_png_bytes(const LabelDrawing& drawing) {
    const QImage image =
        render_label_image(drawing, kLabelImageDpi).convertToFormat(QImage::Format_Grayscale8);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

}  // namespace heheng
