#include "formula/label_layout.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace heheng {

namespace {

constexpr double kMargin = 1.0;  // mm of white around the label

// Column widths in em of the font of the table's rows; the em follows the
// table's width.
constexpr double kVerticalColumns[] = {9.0, 6.5, 8.5};
constexpr double kHorizontalTitle = 2.4;
constexpr double kHorizontalColumns[] = {6.9, 4.9, 8.0};
// The text format's width in em of its font.
constexpr double kTextColumns = 22.0;

// Row heights in em.
constexpr double kTitleRow = 2.1;
constexpr double kHeadingRow = 1.7;
constexpr double kBodyRow = 1.6;
constexpr double kSentenceRow = 1.6;
constexpr double kPadding = 0.45;  // text inset from a cell's side
constexpr double kSubItemIndent = 1.0;

// The characters (grapheme clusters) of a text, each with where it starts.
std::vector<std::pair<QString, qsizetype>> placed_graphemes(const QString& text) {
    std::vector<std::pair<QString, qsizetype>> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out.emplace_back(text.mid(start, end - start), start);
        start = end;
    }
    return out;
}

QStringList graphemes(const QString& text) {
    QStringList out;
    for (auto& g : placed_graphemes(text)) out << std::move(g.first);
    return out;
}

// A character of a paragraph and whether it is set in bold.
struct Glyph {
    QString text;
    bool bold = false;
};
using GlyphLine = std::vector<Glyph>;

// The lines of a paragraph text (split at its line breaks), each character
// bold when it starts inside one of the spans.
std::vector<GlyphLine> glyph_lines(const QString& text, const std::vector<TextSpan>& bold) {
    std::vector<GlyphLine> lines(1);
    for (auto& [g, at] : placed_graphemes(text)) {
        if (g.endsWith(QLatin1Char('\n'))) {  // a line break, also CR LF
            lines.emplace_back();
            continue;
        }
        const bool b = std::any_of(bold.begin(), bold.end(), [at = at](const TextSpan& s) {
            return at >= s.start && at < s.start + s.length;
        });
        lines.back().push_back(Glyph{std::move(g), b});
    }
    return lines;
}

// Characters that should not begin a wrapped line.
bool may_not_begin_line(const QString& g) {
    static const QString closing = QStringLiteral("、，。；：？！）」』》〉】”’,.;:!?)]}%");
    return g.size() == 1 && closing.contains(g.front());
}
bool may_not_begin_line(const Glyph& g) {
    return may_not_begin_line(g.text);
}

// A character of a number or a Latin word ("2098", "9.5", "25%"), which a
// wrapped line does not split, and an opening mark that stays before it.
bool in_word(const Glyph& g) {
    if (g.text.size() != 1) return false;
    const QChar c = g.text.front();
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('.') || c == QLatin1Char('%');
}
bool opens(const Glyph& g) {
    static const QString opening = QStringLiteral("（(「『《〈【“‘");
    return g.text.size() == 1 && opening.contains(g.text.front());
}

class Builder {
public:
    Builder(const LabelTextMeasure& measure, LabelDrawing* drawing) : measure_(measure), d_(drawing) {}

    double width(const QString& text, bool bold, double size) const {
        double w = 0.0;
        for (const QString& g : graphemes(text)) w += measure_.advance(g, bold, size);
        return w;
    }

    // The size at which `text` fits into `room`, at most `size`.
    double fitting_size(const QString& text, bool bold, double size, double room) const {
        const double w = width(text, bold, size);
        if (w <= room || w <= 0) return size;
        return size * room / w;
    }

    // The baseline that centres a line of the font vertically in [top, top + height].
    double centred_baseline(double top, double height, bool bold, double size) const {
        return top + height / 2 + (measure_.ascent(bold, size) - measure_.descent(bold, size)) / 2;
    }

    // Places a text from x on a baseline; returns the x after it.
    double place(const QString& text, double x, double baseline, bool bold, double size) {
        for (const QString& g : graphemes(text)) {
            const double a = measure_.advance(g, bold, size);
            d_->chars.push_back(LabelChar{g, x, baseline, size, a, bold});
            x += a;
        }
        return x;
    }

    enum class Align { Left, Centre };
    // A one-line text in a cell, set smaller when it does not fit.
    void cell_text(const QString& text, const QRectF& cell, Align align, bool bold, double size, double pad,
                   double indent = 0.0, const QString& mark = QString()) {
        const double room = cell.width() - 2 * pad - indent;
        const double s = fitting_size(text + mark, bold, size, room);
        const double w = width(text + mark, bold, s);
        double x = cell.left() + pad + indent;
        if (align == Align::Centre) x = cell.left() + (cell.width() - w) / 2;
        const double baseline = centred_baseline(cell.top(), cell.height(), bold, s);
        x = place(text, x, baseline, bold, s);
        if (!mark.isEmpty()) place(mark, x, baseline, false, s);
    }

    double width(const GlyphLine& line, double size) const {
        double w = 0.0;
        for (const Glyph& g : line) w += measure_.advance(g.text, g.bold, size);
        return w;
    }

    // A paragraph wrapped at `room` from (left, top), the characters that
    // start inside a span of `bold` set in bold; returns the y under it.
    // No line runs beyond `room`, into the label's margin: a closing mark
    // that does not fit takes the character before it onto the next line,
    // so that it does not begin a line either, and a number or Latin word
    // is not split.
    double paragraph(const QString& text, double left, double top, double room, double size, double leading,
                     const std::vector<TextSpan>& bold = {}) {
        double y = top;
        const double ascent = measure_.ascent(false, size);
        for (const GlyphLine& line : glyph_lines(text, bold)) {
            std::vector<GlyphLine> lines(1);
            double x = 0.0;
            for (const Glyph& g : line) {
                const double a = measure_.advance(g.text, g.bold, size);
                if (x + a > room && !lines.back().empty()) {
                    GlyphLine& last = lines.back();
                    size_t start = last.size();  // where the carried characters begin
                    if (may_not_begin_line(g)) {
                        size_t keep = last.size();
                        while (keep > 1 && may_not_begin_line(last[keep - 1])) --keep;
                        // The line keeps at least one character; a line of
                        // nothing but closing marks lets the mark begin the next.
                        if (keep > 1) start = keep - 1;
                    }
                    // A number or Latin word goes whole onto the next line,
                    // with the mark that opens it, unless it fills the line.
                    if (in_word(start < last.size() ? last[start] : g)) {
                        size_t word = start;
                        while (word > 0 && in_word(last[word - 1])) --word;
                        while (word > 0 && opens(last[word - 1])) --word;
                        if (word > 0) start = word;
                    }
                    GlyphLine carried(last.begin() + static_cast<std::ptrdiff_t>(start), last.end());
                    last.resize(start);
                    if (!carried.empty() && carried.front().text.trimmed().isEmpty())
                        carried.erase(carried.begin());
                    lines.push_back(carried);
                    x = width(carried, size);
                    if (carried.empty() && g.text.trimmed().isEmpty())
                        continue;  // no blank at a line's start
                }
                lines.back().push_back(g);
                x += a;
            }
            for (const GlyphLine& l : lines) {
                double gx = left;
                for (const Glyph& g : l) gx = place(g.text, gx, y + ascent, g.bold, size);
                y += size * leading;
            }
        }
        return y;
    }

    void stroke(double x1, double y1, double x2, double y2, double w) {
        d_->strokes.push_back(LabelStroke{QLineF(x1, y1, x2, y2), w});
    }

private:
    const LabelTextMeasure& measure_;
    LabelDrawing* d_;
};

bool is_sub_item(const QString& item) {
    return item.startsWith(QChar(0x2014));
}

bool marked(const LabelInput& input, size_t row) {
    return row < input.marked.size() && input.marked[row];
}

// The headings: 项目, then each pair's amount heading and "营养素参考值%".
QStringList headings_of(const LabelInput& input) {
    const QStringList fixed = label_headings();
    if (input.columns.empty()) return fixed;
    QStringList out{fixed[0]};
    for (const BasisColumn& c : input.columns) out << c.heading << fixed[2];
    return out;
}

// A body row's texts: the item, then each pair's amount and NRV%.
QStringList row_texts(const LabelInput& input, size_t r) {
    const NutritionRow& row = input.rows[r];
    if (input.columns.empty()) return row.texts();
    QStringList out{row.item};
    for (const BasisColumn& c : input.columns) {
        const auto i = static_cast<qsizetype>(r);
        out << (i < c.amounts.size() ? c.amounts[i] : QString()) << (i < c.nrv.size() ? c.nrv[i] : QString());
    }
    return out;
}

// The width in em of each pair's amount column: `amount`, or wider where its
// heading needs it ("每份（30克）").
std::vector<double> amount_ems(const Builder& b, const LabelInput& input, double amount) {
    const QStringList headings = headings_of(input);
    std::vector<double> out;
    for (qsizetype h = 1; h + 1 < headings.size(); h += 2)
        out.push_back(std::max(amount, b.width(headings[h], true, 1.0) + 2 * kPadding));
    return out;
}

// The width in em of the item column and the pairs.
double columns_em(const Builder& b, const LabelInput& input, double item, double amount, double nrv) {
    double total = item;
    for (const double a : amount_ems(b, input, amount)) total += a + nrv;
    return total;
}

// The left ends of the columns from `left` (item, then the pairs), and the
// right end of the last.
std::vector<double> column_edges(const Builder& b, const LabelInput& input, double left, double item,
                                 double amount, double nrv, double em) {
    std::vector<double> x{left, left + item * em};
    for (const double a : amount_ems(b, input, amount)) {
        x.push_back(x.back() + a * em);
        x.push_back(x.back() + nrv * em);
    }
    return x;
}

// The headings of a table between the column edges, from y.
void heading_row(Builder& b, const LabelInput& input, const std::vector<double>& x, double y, double em,
                 double pad) {
    const QStringList headings = headings_of(input);
    for (qsizetype c = 0; c < headings.size(); ++c) {
        const auto i = static_cast<size_t>(c);
        b.cell_text(headings[c], QRectF(x[i], y, x[i + 1] - x[i], kHeadingRow * em),
                    c == 0 ? Builder::Align::Left : Builder::Align::Centre, true, em, pad);
    }
}

// One body row of a table between the column edges.
void body_row(Builder& b, const LabelInput& input, size_t r, const std::vector<double>& x, double y,
              double em, double pad) {
    const NutritionRow& row = input.rows[r];
    const QStringList texts = row_texts(input, r);
    const double h = kBodyRow * em;
    b.cell_text(texts[0], QRectF(x[0], y, x[1] - x[0], h), Builder::Align::Left, false, em, pad,
                is_sub_item(row.item) ? kSubItemIndent * em : 0.0,
                marked(input, r) ? label_missing_mark() : QString());
    for (qsizetype c = 1; c < texts.size(); ++c) {
        const auto i = static_cast<size_t>(c);
        b.cell_text(texts[c], QRectF(x[i], y, x[i + 1] - x[i], h), Builder::Align::Centre, false, em, pad);
    }
}

// The sentence under a table from y; returns its height (0 without one).
double sentence_row(Builder& b, const LabelInput& input, double left, double y, double em, double pad) {
    if (input.sentence.isEmpty()) return 0.0;
    b.cell_text(input.sentence, QRectF(left, y, input.width_mm, kSentenceRow * em), Builder::Align::Left,
                false, 0.9 * em, pad);
    return kSentenceRow * em;
}

// The vertical table from (left, top); returns its height.
double vertical_table(Builder& b, const LabelInput& input, double left, double top, double em, double thin,
                      double thick) {
    const double width = input.width_mm;
    const std::vector<double> x =
        column_edges(b, input, left, kVerticalColumns[0], kVerticalColumns[1], kVerticalColumns[2], em);
    const double pad = kPadding * em;
    double y = top;

    b.cell_text(label_title(), QRectF(left, y, width, kTitleRow * em), Builder::Align::Centre, true, 1.3 * em,
                pad);
    y += kTitleRow * em;
    b.stroke(left, y, left + width, y, thin);

    heading_row(b, input, x, y, em, pad);
    y += kHeadingRow * em;
    b.stroke(left, y, left + width, y, thick);

    for (size_t r = 0; r < input.rows.size(); ++r) {
        if (r > 0) b.stroke(left, y, left + width, y, thin);
        body_row(b, input, r, x, y, em, pad);
        y += kBodyRow * em;
    }
    b.stroke(left, y, left + width, y, thick);
    y += sentence_row(b, input, left, y, em, pad);
    return y - top;
}

// The width of a horizontal group in em: the item and the column pairs.
double horizontal_group_em(const Builder& b, const LabelInput& input) {
    return columns_em(b, input, kHorizontalColumns[0], kHorizontalColumns[1], kHorizontalColumns[2]);
}

// The horizontal table: the title in a column of its own, then the rows in
// two groups side by side (the first half of the rows on the left), each
// group with the headings.
double horizontal_table(Builder& b, const LabelInput& input, double left, double top, double em, double thin,
                        double thick) {
    const double width = input.width_mm;
    const double pad = kPadding * em;
    const size_t per_group = (input.rows.size() + 1) / 2;
    const double body_height = kHeadingRow * em + static_cast<double>(per_group) * kBodyRow * em;
    const double title_right = left + kHorizontalTitle * em;

    // The title, one character above the other, centred in its column.
    const QStringList title = graphemes(label_title());
    const double room = body_height - 2 * pad;
    const double step_factor = 1.15;
    const double size = std::min(1.25 * em, room / (step_factor * static_cast<double>(title.size())));
    const double step = size * step_factor;
    double cy = top + (body_height - step * static_cast<double>(title.size())) / 2;
    for (const QString& g : title) {
        b.cell_text(g, QRectF(left, cy, title_right - left, step), Builder::Align::Centre, true, size, 0.0);
        cy += step;
    }
    b.stroke(title_right, top, title_right, top + body_height, thin);

    const double group_width = horizontal_group_em(b, input) * em;
    for (int g = 0; g < 2; ++g) {
        const std::vector<double> x =
            column_edges(b, input, title_right + g * group_width, kHorizontalColumns[0],
                         kHorizontalColumns[1], kHorizontalColumns[2], em);
        if (g == 1) b.stroke(x[0], top, x[0], top + body_height, thin);
        double y = top;
        heading_row(b, input, x, y, em, pad);
        y += kHeadingRow * em;
        for (size_t i = 0; i < per_group; ++i) {
            if (i > 0) b.stroke(x[0], y, x.back(), y, thin);
            const size_t r = static_cast<size_t>(g) * per_group + i;
            if (r < input.rows.size()) body_row(b, input, r, x, y, em, pad);
            y += kBodyRow * em;
        }
    }
    b.stroke(title_right, top + kHeadingRow * em, left + width, top + kHeadingRow * em, thick);
    b.stroke(left, top + body_height, left + width, top + body_height, thick);
    return body_height + sentence_row(b, input, left, top + body_height, em, pad);
}

// The text format: the paragraph inside the frame; returns its height.
double text_table(Builder& b, const LabelInput& input, double left, double top, double em) {
    const double pad = kPadding * em;
    const double bottom = b.paragraph(input.text, left + pad, top + pad, input.width_mm - 2 * pad, em, 1.4);
    return bottom - top + pad;
}

}  // namespace

double default_label_width_mm(LabelFormat format) {
    return format == LabelFormat::Horizontal ? 100.0 : 60.0;
}
double min_label_width_mm() {
    return 30.0;
}
double max_label_width_mm() {
    return 300.0;
}

QString label_title() {
    return QStringLiteral("营养成分表");
}
QStringList label_headings() {
    return {QStringLiteral("项目"), QStringLiteral("每100克"), QStringLiteral("营养素参考值%")};
}
QString label_sentence() {
    return label_edition().warning_sentence();
}
QString label_missing_mark() {
    return QStringLiteral("*");
}

LabelDrawing build_label_drawing(const LabelInput& given, const LabelTextMeasure& measure) {
    LabelInput input = given;
    if (!(input.width_mm >= min_label_width_mm())) input.width_mm = min_label_width_mm();
    input.width_mm = std::min(input.width_mm, max_label_width_mm());
    LabelDrawing d;
    Builder b(measure, &d);
    double columns = kHorizontalTitle + 2 * horizontal_group_em(b, input);
    if (input.format == LabelFormat::Vertical)
        columns = columns_em(b, input, kVerticalColumns[0], kVerticalColumns[1], kVerticalColumns[2]);
    if (input.format == LabelFormat::Text) columns = kTextColumns;
    const double em = input.width_mm / columns;
    const double thin = 0.04 * em;
    const double thick = 0.1 * em;
    const double left = kMargin;
    double y = kMargin;
    double height = 0.0;
    switch (input.format) {
        case LabelFormat::Vertical:
            height = vertical_table(b, input, left, y, em, thin, thick);
            break;
        case LabelFormat::Horizontal:
            height = horizontal_table(b, input, left, y, em, thin, thick);
            break;
        case LabelFormat::Text:
            height = text_table(b, input, left, y, em);
            break;
    }
    d.frame_mm = QRectF(left, y, input.width_mm, height);
    d.frame_width_mm = 0.12 * em;
    y += height;

    if (!input.claims.isEmpty()) {
        y += 0.8 * em;
        y = b.paragraph(input.claims.join(QStringLiteral("、")), left, y, input.width_mm, em, 1.4);
    }

    if (!input.note.isEmpty()) {
        y += 0.8 * em;
        y = b.paragraph(label_missing_mark() + QLatin1Char(' ') + input.note, left, y, input.width_mm,
                        0.8 * em, 1.35);
    }
    if (!input.statement.trimmed().isEmpty()) {
        y += 0.9 * em;
        y = b.paragraph(input.statement, left, y, input.width_mm, em, 1.4, input.statement_bold);
    }
    if (!input.allergen_line.trimmed().isEmpty()) {
        y += 0.4 * em;
        y = b.paragraph(input.allergen_line, left, y, input.width_mm, em, 1.4);
    }
    d.size_mm = QSizeF(input.width_mm + 2 * kMargin, y + kMargin);
    return d;
}

QStringList label_drawing_lines(const LabelDrawing& drawing) {
    std::vector<const LabelChar*> chars;
    for (const LabelChar& c : drawing.chars) chars.push_back(&c);
    std::stable_sort(chars.begin(), chars.end(),
                     [](const LabelChar* a, const LabelChar* b) { return a->baseline_mm < b->baseline_mm; });
    // Characters whose baselines lie within a quarter of their size of the
    // first one of a line belong to that line (a text set smaller to fit
    // sits a little higher).
    std::vector<std::vector<const LabelChar*>> rows;
    for (const LabelChar* c : chars) {
        if (rows.empty() || c->baseline_mm - rows.back().front()->baseline_mm > 0.25 * c->size_mm)
            rows.emplace_back();
        rows.back().push_back(c);
    }
    QStringList lines;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const LabelChar* a, const LabelChar* b) { return a->x_mm < b->x_mm; });
        QString line;
        const LabelChar* previous = nullptr;
        for (const LabelChar* c : row) {
            if (previous != nullptr && c->x_mm - (previous->x_mm + previous->advance_mm) > c->size_mm / 3)
                line += QLatin1Char(' ');
            line += c->text;
            previous = c;
        }
        lines << line;
    }
    return lines;
}

}  // namespace heheng
