#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formula/formula_fixtures.h"
#include "formula/label_layout.h"
#include "users/test_print.h"

using namespace heheng;

namespace {

std::vector<NutritionRow> worked_example_rows() {
    const char* rows[][3] = {{"能量", "2098kJ", "25%"},      {"蛋白质", "9.5g", "16%"},
                             {"脂肪", "20.0g", "33%"},       {"—饱和脂肪", "12.1g", "61%"},
                             {"碳水化合物", "70.4g", "23%"}, {"—糖", "16.0g", ""},
                             {"钠", "232mg", "12%"}};
    std::vector<NutritionRow> out;
    for (const auto& r : rows)
        out.push_back(
            NutritionRow{QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
    return out;
}

LabelInput input(LabelFormat format, double width) {
    LabelInput in;
    in.rows = worked_example_rows();
    in.statement = QStringLiteral("配料：小麦粉、黄油、白砂糖、食盐");
    in.format = format;
    in.width_mm = width;
    return in;
}

TEST(LabelLayout, VerticalTableRowsMarkNoteAndStatement) {
    LabelInput in = input(LabelFormat::Vertical, 60);
    in.marked = {false, false, false, false, false, false, true};
    in.note = QStringLiteral("以下营养素含缺失数据，按 0 计算: 钠（黄油）");
    const LabelDrawing d = build_label_drawing(in, FixedMeasure());
    EXPECT_EQ(label_drawing_lines(d),
              texts({"营养成分表", "项目 每100克 营养素参考值%", "能量 2098kJ 25%", "蛋白质 9.5g 16%",
                     "脂肪 20.0g 33%", "—饱和脂肪 12.1g 61%", "碳水化合物 70.4g 23%", "—糖 16.0g",
                     "钠* 232mg 12%", "儿童青少年应避免过量摄入盐油糖。",
                     "* 以下营养素含缺失数据，按 0 计算: 钠（黄油）", "配料：小麦粉、黄油、白砂糖、食盐"}));
    // The frame is the table's width; the em is a 24th of it (2.5 mm), the
    // table 16.6 em high; 1 mm of margin all round.
    EXPECT_EQ(d.frame_mm, QRectF(1, 1, 60, 41.5));
    EXPECT_DOUBLE_EQ(d.size_mm.width(), 62.0);
    // The sub-items stand one em further in than the other items.
    double item_x[2] = {0, 0};
    for (const LabelChar& c : d.chars) {
        if (c.text == QStringLiteral("能")) item_x[0] = c.x_mm;
        if (c.text == QStringLiteral("—") && item_x[1] == 0) item_x[1] = c.x_mm;
    }
    EXPECT_DOUBLE_EQ(item_x[1] - item_x[0], 2.5);
}

TEST(LabelLayout, HorizontalTableSetsTheRowsInTwoGroups) {
    const LabelDrawing d = build_label_drawing(input(LabelFormat::Horizontal, 100), FixedMeasure());
    EXPECT_DOUBLE_EQ(d.frame_mm.width(), 100.0);
    // The title stands one character above the other in a column of its own
    // (2.4 em wide); the rows follow in two groups, the first half on the left.
    const double em = 100.0 / 42.0;
    const double title_right = d.frame_mm.left() + 2.4 * em;
    const double sentence_top = d.frame_mm.bottom() - 1.6 * em;
    LabelDrawing title = d;
    LabelDrawing rest = d;
    title.chars.clear();
    rest.chars.clear();
    for (const LabelChar& c : d.chars)
        (c.x_mm < title_right && c.baseline_mm < sentence_top ? title : rest).chars.push_back(c);
    EXPECT_EQ(label_drawing_lines(title), texts({"营", "养", "成", "分", "表"}));
    EXPECT_EQ(label_drawing_lines(rest),
              texts({"项目 每100克 营养素参考值% 项目 每100克 营养素参考值%",
                     "能量 2098kJ 25% 碳水化合物 70.4g 23%", "蛋白质 9.5g 16% —糖 16.0g",
                     "脂肪 20.0g 33% 钠 232mg 12%", "—饱和脂肪 12.1g 61%", "儿童青少年应避免过量摄入盐油糖。",
                     "配料：小麦粉、黄油、白砂糖、食盐"}));
}

TEST(LabelLayout, StatementWrapsAtTheTableWidthWithoutStartingALineWithAMark) {
    // At 30 mm the em is 1.25 mm and a line holds 24 ideographs; the 25th
    // character is "、", which may not begin a line and does not fit: the
    // ideograph before it goes onto the next line with it.
    LabelInput in = input(LabelFormat::Vertical, 30);
    in.statement =
        QStringLiteral("配料：") + QString(21, QChar(0x9762)) + QStringLiteral("、水、盐\n（复配）");
    const QStringList lines = label_drawing_lines(build_label_drawing(in, FixedMeasure()));
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{QStringLiteral("配料：") + QString(20, QChar(0x9762)),
                           QString(QChar(0x9762)) + QStringLiteral("、水、盐"), QStringLiteral("（复配）")}));

    // Widths outside the accepted range are brought into it.
    EXPECT_DOUBLE_EQ(build_label_drawing(input(LabelFormat::Vertical, 5), FixedMeasure()).frame_mm.width(),
                     30.0);
    EXPECT_DOUBLE_EQ(build_label_drawing(input(LabelFormat::Vertical, 1e9), FixedMeasure()).frame_mm.width(),
                     300.0);
}

// The note and the ingredient statement stay inside the table's width, in
// both formats: nothing runs into the 1 mm white margin, not even a closing
// mark at the end of a full line.
TEST(LabelLayout, NoteAndStatementStayInsideTheMargin) {
    const QString face(1, QChar(0x9762));
    const struct {
        const char* what;
        QString statement;
    } statements[] = {
        {"a mark after a full line",
         QStringLiteral("配料：") + face.repeated(100) + QStringLiteral("、水、盐。")},
        {"two marks after a full line", face.repeated(39) + QStringLiteral("）。") + face.repeated(60)},
        {"the worked example, many times", QStringLiteral("配料：小麦粉、黄油、白砂糖、食盐，").repeated(12)},
        {"Latin text with commas",
         QStringLiteral("Ingredients: wheat flour, butter, sugar, salt, ").repeated(6)},
    };
    for (const LabelFormat format : {LabelFormat::Vertical, LabelFormat::Horizontal}) {
        for (const double width : {30.0, 45.5, 60.0, 100.0, 137.0}) {
            for (const auto& s : statements) {
                SCOPED_TRACE(std::string(format == LabelFormat::Vertical ? "vertical " : "horizontal ") +
                             std::to_string(width) + " " + s.what);
                LabelInput in = input(format, width);
                in.statement = s.statement;
                in.marked = {false, false, false, false, false, false, true};
                in.note = QStringLiteral("以下营养素含缺失数据，按 0 计算: ") + face.repeated(40) +
                          QStringLiteral("（黄油）。");
                const LabelDrawing d = build_label_drawing(in, FixedMeasure());
                double right = 0.0;
                for (const LabelChar& c : d.chars) {
                    EXPECT_GE(c.x_mm, d.frame_mm.left() - 1e-9) << c.text.toStdString();
                    right = std::max(right, c.x_mm + c.advance_mm);
                }
                EXPECT_LE(right, d.frame_mm.right() + 1e-9);
                EXPECT_DOUBLE_EQ(d.size_mm.width(), d.frame_mm.right() + 1.0);
                // Every character of the statement is still drawn (blanks at a
                // break may go), and no line begins with a closing mark.
                LabelInput without = in;
                without.statement.clear();
                auto drawn = [](const LabelDrawing& drawing) {
                    return std::count_if(drawing.chars.begin(), drawing.chars.end(),
                                         [](const LabelChar& c) { return !c.text.trimmed().isEmpty(); });
                };
                EXPECT_EQ(drawn(d), drawn(build_label_drawing(without, FixedMeasure())) +
                                        QString(s.statement).remove(QLatin1Char(' ')).size());
                for (const QString& l : label_drawing_lines(d))
                    EXPECT_FALSE(QStringLiteral("、。，）").contains(l.front())) << l.toStdString();
            }
        }
    }
}

}  // namespace

// The statement's bold runs keep their characters across a wrap and a line
// break (CR LF too); the allergen statement follows it, in regular type.
TEST(LabelLayout, StatementBoldRunsAndTheAllergenStatementBeneath) {
    LabelInput in = input(LabelFormat::Vertical, 30);  // 24 ideographs a line
    in.statement =
        QStringLiteral("配料：") + QString(19, QChar(0x9762)) + QStringLiteral("花生碎、水\r\n鸡蛋");
    in.statement_bold = {TextSpan{22, 3}, TextSpan{29, 2}};  // 花生碎, 鸡蛋
    in.allergen_line = QStringLiteral("致敏物质提示：含有花生及其制品");
    const LabelDrawing d = build_label_drawing(in, FixedMeasure());
    const QStringList lines = label_drawing_lines(d);
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{QStringLiteral("配料：") + QString(19, QChar(0x9762)) + QStringLiteral("花生"),
                           QStringLiteral("碎、水"), QStringLiteral("鸡蛋"),
                           QStringLiteral("致敏物质提示：含有花生及其制品")}));
    QString bold;
    for (const LabelChar& c : d.chars)
        if (c.bold && c.baseline_mm > d.frame_mm.bottom()) bold += c.text;
    EXPECT_EQ(bold, QStringLiteral("花生碎鸡蛋"));
}

// A wrapped line never splits a number or a Latin word, nor parts one from
// the bracket that opens it; a word longer than a line is split where the
// line ends.
TEST(LabelLayout, ParagraphsWrapBeforeANumberNotInsideIt) {
    // At 30 mm a line holds 24 ideographs (48 Latin characters).
    const struct {
        const char* what;
        QString statement;
        QStringList lines;
    } cases[] = {
        {"a number at the end of a line",
         QString(22, QChar(0x9762)) + QStringLiteral("12345水"),
         {QString(22, QChar(0x9762)), QStringLiteral("12345水")}},
        {"a bracket opening the number",
         QString(21, QChar(0x9762)) + QStringLiteral("（25%）"),
         {QString(21, QChar(0x9762)), QStringLiteral("（25%）")}},
        {"a decimal number",
         QString(23, QChar(0x9762)) + QStringLiteral("9.5g"),
         {QString(23, QChar(0x9762)), QStringLiteral("9.5g")}},
        {"a word that fills the line",
         QString(50, QLatin1Char('a')),
         {QString(48, QLatin1Char('a')), QStringLiteral("aa")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LabelInput in = input(LabelFormat::Vertical, 30);
        in.statement = c.statement;
        const QStringList lines = label_drawing_lines(build_label_drawing(in, FixedMeasure()));
        EXPECT_EQ(lines.mid(lines.size() - c.lines.size()).join(QLatin1Char('|')),
                  c.lines.join(QLatin1Char('|')));
    }
}

// Two column pairs (per 100 g and per serving) share the table's width, the
// serving's amount column as wide as its heading needs; the text format
// draws its paragraph in the frame; the claims stand under the table, the
// edition's sentence (or none) under the rows.
TEST(LabelLayout, ColumnPairsTextFormatClaimsAndTheEditionsSentence) {
    LabelInput in = input(LabelFormat::Vertical, 80);
    const std::vector<NutritionRow> rows = in.rows;
    BasisColumn per_100{QStringLiteral("每100克"), {}, {}};
    BasisColumn serving{QStringLiteral("每份（30克）"), {}, {}};
    for (const NutritionRow& r : rows) {
        per_100.amounts << r.per_100g;
        per_100.nrv << r.nrv;
        serving.amounts << QStringLiteral("1g");
        serving.nrv << (r.nrv.isEmpty() ? QString() : QStringLiteral("2%"));
    }
    in.columns = {per_100, serving};
    in.claims = texts({"高蛋白", "脂肪减少30%"});
    in.sentence.clear();
    const QStringList lines = label_drawing_lines(build_label_drawing(in, FixedMeasure()));
    EXPECT_EQ(lines.join(QLatin1Char('|')).toStdString(),
              texts({"营养成分表", "项目 每100克 营养素参考值% 每份（30克） 营养素参考值%",
                     "能量 2098kJ 25% 1g 2%", "蛋白质 9.5g 16% 1g 2%", "脂肪 20.0g 33% 1g 2%",
                     "—饱和脂肪 12.1g 61% 1g 2%", "碳水化合物 70.4g 23% 1g 2%", "—糖 16.0g 1g",
                     "钠 232mg 12% 1g 2%", "高蛋白、脂肪减少30%", "配料：小麦粉、黄油、白砂糖、食盐"})
                  .join(QLatin1Char('|'))
                  .toStdString());
    // 9 + 6.5 + 8.5 em, then 6.9 em for the serving's heading (6 em of
    // characters and the padding, beyond the 6.5 em of 每100克) and 8.5 em;
    // the heading centred in its column.
    const LabelDrawing d = build_label_drawing(in, FixedMeasure());
    EXPECT_DOUBLE_EQ(d.frame_mm.width(), 80.0);
    double heading_x = 0;
    for (const LabelChar& c : d.chars)
        if (c.text == QStringLiteral("份")) heading_x = c.x_mm;
    const double em = 80.0 / (9 + 6.5 + 8.5 + 6.9 + 8.5);
    EXPECT_NEAR(heading_x, 1 + 24 * em + 0.45 * em + em, 1e-9);

    LabelInput text = input(LabelFormat::Text, 60);
    text.text = QStringLiteral("营养成分表（每100克）：能量2098千焦（25%）");
    EXPECT_EQ(label_drawing_lines(build_label_drawing(text, FixedMeasure())),
              texts({"营养成分表（每100克）：能量2098千焦（25%）", "配料：小麦粉、黄油、白砂糖、食盐"}));
    EXPECT_DOUBLE_EQ(default_label_width_mm(LabelFormat::Text), 60.0);
}
