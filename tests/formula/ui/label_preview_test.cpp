/*
 * Drives the label preview dialog with real button clicks and checks what comes out: message
 * texts, PDF and PNG files, the clipboard image and the drawn lines. File names and yes/no answers
 * are queued on the scripted dialogs before the click that uses them, and the dialogs shown are
 * inspected afterwards. PDFs are read back through command-line tools and compared with expected
 * lines or a golden text, while a rendered image is compared with a golden picture. Tests that
 * depend on a missing tool or on another label font are skipped. Setting HEHENG_UPDATE_GOLDEN
 * rewrites the golden files instead of comparing them.
 */
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstdlib>
#include <functional>

#include "formula/formula_fixtures.h"
#include "formula/label_data.h"
#include "formula/ui/label_painter.h"
#include "formula/ui/label_preview_dialog.h"
#include "formula/ui/label_preview_fixture.h"
#include "users/test_print.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

// The label from top to bottom as it reads once runs of blanks are made one, so the columns of a
// row are parted by a single blank. The sugar row has no percentage. The ingredient statement is
// left out because the user can edit it; worked_example_label() appends it.
const char* const kWorkedExampleLabel[] = {
    "营养成分表",           "项目 每100克 营养素参考值%",
    "能量 2098kJ 25%",      "蛋白质 9.5g 16%",
    "脂肪 20.0g 33%",       "—饱和脂肪 12.1g 61%",
    "碳水化合物 70.4g 23%", "—糖 16.0g",
    "钠 232mg 12%",         "儿童青少年应避免过量摄入盐油糖。",
};

// The statement is appended as one entry, so it has to fit on one line of the label: a statement
// that wraps would read back as two lines and fail the comparison.
QStringList worked_example_label(const char* statement) {
    QStringList out;
    for (const char* t : kWorkedExampleLabel) out << QString::fromUtf8(t);
    out << QString::fromUtf8(statement);
    return out;
}

// Pixels of `a` that differ by more than 64 grey levels from every pixel of
// `b` within one pixel around the same place (anti-aliasing and a shift of
// one pixel are tolerated), counted both ways.
int far_pixels(const QImage& a, const QImage& b) {
    // The caller checks that both images have the same size. With different sizes, a pixel with no
    // valid neighbour in the other image would count as far.
    int far = 0;
    // Both directions are needed. A stray dark line one pixel wide in `a` is found when `a` is
    // looked up in `b`; the other way round, each white pixel of `b` still finds white beside the
    // line and reports nothing.
    for (const auto& [x, y] : {std::pair<const QImage*, const QImage*>{&a, &b}, {&b, &a}}) {
        for (int r = 0; r < x->height(); ++r) {
            for (int c = 0; c < x->width(); ++c) {
                const int v = qGray(x->pixel(c, r));
                bool near = false;
                // Searches the 3 by 3 square around the place, clipped at the image's edge, and
                // stops at the first match. For a grey of 200, a neighbour of 140 matches (60
                // apart) and one of 130 does not (70 apart).
                for (int dr = -1; dr <= 1 && !near; ++dr)
                    for (int dc = -1; dc <= 1 && !near; ++dc)
                        if (y->valid(c + dc, r + dr))
                            near = std::abs(qGray(y->pixel(c + dc, r + dr)) - v) <= 64;
                if (!near) ++far;
            }
        }
    }
    return far;
}

TEST_F(LabelPreviewTest, WorkedExamplePdfReadsBackAsTheLabelAtItsSizeWithFontsEmbedded) {
    // The skip must come before the comparisons below, which dereference the result of run_tool()
    // without testing it for nullopt.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    open_worked_example();
    const QString pdf = path(QStringLiteral("曲奇饼干_标签.pdf"));
    const QString edited_pdf = path(QStringLiteral("edited.pdf"));
    with_preview([&](LabelPreviewDialog* d) {
        auto* statement = d->findChild<QPlainTextEdit*>(QStringLiteral("label_statement"));
        EXPECT_EQ(statement->toPlainText(), QStringLiteral("配料：小麦粉、黄油、白砂糖、食盐"));
        // Queued before the click, because the export asks for its file name while the click is
        // being handled.
        dialogs_->files.push_back(pdf);
        click(d, "label_export_pdf");
        EXPECT_EQ(dialogs_->last_proposed_name, QStringLiteral("曲奇饼干_标签.pdf"));
        EXPECT_EQ(dialogs_->last().text, QStringLiteral("标签已导出到:\n") + QDir::toNativeSeparators(pdf) +
                                             QStringLiteral("\n\n营养成分计算方式: 各配料逐行修约后相加"));
        // The user's edit goes onto the export.
        statement->setPlainText(QStringLiteral("配料：小麦粉、黄油、白砂糖、盐"));
        // A second file, so that the first export is still there to be compared after the dialog
        // closes.
        dialogs_->files.push_back(edited_pdf);
        click(d, "label_export_pdf");
    });
    EXPECT_EQ(simplified_lines(*run_tool(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-layout"), pdf, QStringLiteral("-")})),
              worked_example_label("配料：小麦粉、黄油、白砂糖、食盐"));
    EXPECT_EQ(simplified_lines(*run_tool(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-layout"), edited_pdf, QStringLiteral("-")})),
              worked_example_label("配料：小麦粉、黄油、白砂糖、盐"));

    // The edit is not kept: the next preview starts from the formula again.
    with_preview([](LabelPreviewDialog* d) {
        EXPECT_EQ(d->findChild<QPlainTextEdit*>(QStringLiteral("label_statement"))->toPlainText(),
                  QStringLiteral("配料：小麦粉、黄油、白砂糖、食盐"));
    });

    // One page of the label's size (60 mm table, 1 mm margins), every font embedded.
    if (const auto info = run_tool(QStringLiteral("pdfinfo"), {pdf})) {
        // Captures width and height in points, but just the width is compared, since the height
        // follows from the content.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(*info);
        ASSERT_TRUE(m.hasMatch()) << info->toStdString();
        // 62 mm is the 60 mm table plus 1 mm on either side, about 175.7 points. The tolerance of
        // 0.4 mm is a little over one point, enough for a page size rounded to whole points.
        EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, 62.0, 0.4);
        // The line break in the pattern keeps a count such as 10 from passing as 1.
        EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    }
    if (const auto fonts = run_tool(QStringLiteral("pdffonts"), {pdf})) {
        // pdffonts prints a heading and a row of dashes first; the fonts start at the third line.
        const QStringList rows = fonts->split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        // Without this check an empty list would pass the loop below without testing anything.
        EXPECT_FALSE(rows.isEmpty());
        // Matched from the end of the row, because font names and types can hold blanks. The
        // columns there are embedded, subset, unicode and the two numbers of the object ID, so the
        // leading "yes" is the embedded one.
        const QRegularExpression embedded(QStringLiteral("\\syes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"));
        for (const QString& row : rows) EXPECT_TRUE(embedded.match(row).hasMatch()) << row.toStdString();
    }
}

TEST(LabelImage, VerticalTableOfTheWorkedExampleMatchesTheGoldenImage) {
    // QFontInfo tells which font is really used, which can differ from the one asked for when that
    // is not installed.
    const QString family = QFontInfo(label_font(false, 100)).family();
    if (family != QStringLiteral("Noto Sans CJK SC"))
        GTEST_SKIP() << "the golden image is drawn in Noto Sans CJK SC; the label font here is "
                     << family.toStdString();
    const std::vector<FormulaLine> lines = worked_example_lines();
    LabelInput in;
    in.rows = compute_nutrition_table(lines, QStringLiteral("260"));
    in.statement = ingredient_statement(lines);
    in.width_mm = 60;
    const QImage image =
        render_label_image(make_label_drawing(in), 150).convertToFormat(QImage::Format_Grayscale8);
    const QString golden = test_data_path(QStringLiteral("label/worked_example_vertical.png"));
    // An update run ends as skipped, so that writing the golden image cannot be mistaken for a
    // passed comparison.
    if (qEnvironmentVariableIsSet("HEHENG_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(golden));
        GTEST_SKIP() << "golden image written";
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull());
    ASSERT_EQ(image.size(), expected.size());
    // A few stray pixels are allowed on top of the tolerance inside far_pixels(), which already
    // forgives a shift of one pixel.
    EXPECT_LE(far_pixels(image, expected), 20);
}

TEST_F(LabelPreviewTest, ExportsRefuseDataFilesAskBeforeReplacingAndWritePng300Dpi) {
    open_worked_example();
    write_file(QStringLiteral("other.png"), QByteArrayLiteral("old"));
    ASSERT_TRUE(QDir(dir_->path()).mkpath(QStringLiteral("backups")));
    write_file(QStringLiteral("backups/swyycf_20250301_093015.txt"), QByteArrayLiteral("kept"));
    const QByteArray ingredients = read_file(QStringLiteral("swyycf.txt"));
    with_preview([&](LabelPreviewDialog* d) {
        // The program's own files, in any case of letters, and the backups folder.
        for (const char* name :
             {"swyycf.txt", "FORMULAS.TXT", ".users.json", ".remember", "heheng_settings.json",
              "Modification_Log.txt", "backups", "BACKUPS/swyycf_20250301_093015.txt",
              "swyycf.txt.backup_20250301_093015", "sub/../swyycf.txt"}) {
            SCOPED_TRACE(name);
            // Cleared for each name, so that the count of one error below belongs to this name and
            // not to an earlier one.
            dialogs_->clear();
            const QString target = QDir(dir_->path()).filePath(QString::fromUtf8(name));
            dialogs_->files.push_back(target);
            click(d, "label_export_png");
            ASSERT_EQ(dialogs_->of_kind(Kind::Error).size(), 1u);
            // The message shows the path as it was chosen: for "sub/../swyycf.txt" the ".." is
            // still in the text, although the refusal has to see through it.
            EXPECT_EQ(dialogs_->last().text, QStringLiteral("不能覆盖程序自己的数据文件:\n") +
                                                 QDir::toNativeSeparators(target) +
                                                 QStringLiteral("\n请选择其他文件名或其他文件夹。"));
        }
        EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), ingredients);
        EXPECT_EQ(read_file(QStringLiteral("backups/swyycf_20250301_093015.txt")), QByteArrayLiteral("kept"));

        // An existing file is replaced only on yes.
        const QString other = path(QStringLiteral("other.png"));
        dialogs_->clear();
        dialogs_->files.push_back(other);
        dialogs_->answers.push_back(false);
        click(d, "label_export_png");
        // The save dialog and the question, and nothing after them: a "no" ends the export without
        // a message of success.
        ASSERT_EQ(dialogs_->shown.size(), 2u);
        EXPECT_EQ(dialogs_->shown[1].kind, Kind::Question);
        EXPECT_EQ(dialogs_->shown[1].title, QStringLiteral("确认"));
        EXPECT_EQ(dialogs_->shown[1].text, QStringLiteral("文件已存在:\n") + QDir::toNativeSeparators(other) +
                                               QStringLiteral("\n\n是否替换？"));
        EXPECT_EQ(read_file(QStringLiteral("other.png")), QByteArrayLiteral("old"));
        dialogs_->files.push_back(other);
        dialogs_->answers.push_back(true);
        click(d, "label_export_png");
        EXPECT_EQ(dialogs_->last().kind, Kind::Information);
        QImage png;
        // 62 mm at 300 dpi is 62 / 25.4 * 300 = 732.3 pixels, so a width of 733 means that a part
        // of a pixel is rounded up. PNG stores the resolution per metre: 300 / 0.0254 = 11811.
        ASSERT_TRUE(png.loadFromData(read_file(QStringLiteral("other.png")), "PNG"));
        // 62 mm at 300 dpi, recorded in the file.
        EXPECT_EQ(png.width(), 733);
        EXPECT_EQ(png.dotsPerMeterX(), 11811);

        // A folder that does not exist: the failure is reported, nothing written.
        dialogs_->clear();
        // The start of the message is all that is compared; the reason after it is free to vary.
        dialogs_->files.push_back(path(QStringLiteral("missing/label.pdf")));
        click(d, "label_export_pdf");
        ASSERT_EQ(dialogs_->of_kind(Kind::Error).size(), 1u);
        EXPECT_TRUE(dialogs_->last().text.startsWith(QStringLiteral("导出失败: ")))
            << dialogs_->last().text.toStdString();

        // The horizontal format has its own width; the copied image is 300 dpi.
        d->findChild<QRadioButton*>(QStringLiteral("label_format_horizontal"))->setChecked(true);
        auto* width = d->findChild<QDoubleSpinBox*>(QStringLiteral("label_width"));
        EXPECT_EQ(width->value(), 100.0);
        EXPECT_EQ(d->label_input().format, LabelFormat::Horizontal);
        click(d, "label_copy_image");
        EXPECT_EQ(dialogs_->last().text, QStringLiteral("标签图片已复制到剪贴板（300 dpi）"));
        EXPECT_EQ(QGuiApplication::clipboard()->image().width(), 1205);  // 102 mm
        // Changing the horizontal width to 80 must leave the vertical one alone: on switching back
        // the box shows 60 again, not 80.
        width->setValue(80);
        d->findChild<QRadioButton*>(QStringLiteral("label_format_vertical"))->setChecked(true);
        EXPECT_EQ(width->value(), 60.0);
    });
}

// The proposed file name is made from the formula's name (stored names are
// taken as they are), but never leaves the dialog's folder, never disguises
// its extension and is always a name Windows accepts.
TEST_F(UiTest, LabelExportsProposeSafeFileNames) {
    const std::vector<FormulaLine> lines = worked_example_lines();
    // A slash, backslash, colon, line break or direction mark becomes one underscore, and so does
    // a run of dots: "../../evil" has two runs and two slashes, hence four. A single dot inside
    // the name stays, a tab at the end is dropped, 300 characters are cut to 100, and an empty
    // name also loses the joining underscore.
    const struct {
        QString name;
        QString proposed;
    } cases[] = {
        {QStringLiteral("曲奇饼干"), QStringLiteral("曲奇饼干_标签.pdf")},
        {QString(), QStringLiteral("标签.pdf")},
        {QStringLiteral("../../evil"), QStringLiteral("____evil_标签.pdf")},
        {QStringLiteral("C:\\Users\\Public\\饼干"), QStringLiteral("C__Users_Public_饼干_标签.pdf")},
        {QStringLiteral("第一行\n第二行\t"), QStringLiteral("第一行_第二行_标签.pdf")},
        {QStringLiteral("饼干\u202Efdp.exe"), QStringLiteral("饼干_fdp.exe_标签.pdf")},
        {QStringLiteral("饼干..."), QStringLiteral("饼干__标签.pdf")},
        {QString(300, QChar(0x997C)), QString(100, QChar(0x997C)) + QStringLiteral("_标签.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Built directly from the lines, without a workbench, so that names can be tried that need
        // not pass through the creation of a formula.
        LabelPreviewDialog dialog(lines, QStringLiteral("260"), c.name, RoundingStage::PerLine, {},
                                  IngredientTable(), nullptr);
        dialogs_->clear();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("label_export_pdf")), Qt::LeftButton);
        ASSERT_EQ(dialogs_->shown.size(), 1u);  // the save dialog, cancelled
        EXPECT_EQ(dialogs_->last_proposed_name, c.proposed);
    }
}

// A PNG chosen where a link to another installation's user store stands
// replaces the link; a link to this installation's own files is refused.
TEST_F(LabelPreviewTest, PngExportReplacesALinkAndRefusesOneToTheProgramsFiles) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes shortcuts on Windows, not symbolic links";
#else
    open_worked_example();
    // Both links lie outside the program's folder, so refusing one of them has to depend on where
    // it points and not on its own path.
    QTemporaryDir other_installation, exports;
    const QString other_users = QDir(other_installation.path()).filePath(QStringLiteral(".users.json"));
    {
        QFile f(other_users);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"users\": []}");
    }
    const QString to_other = QDir(exports.path()).filePath(QStringLiteral("标签.png"));
    const QString to_own = QDir(exports.path()).filePath(QStringLiteral("own.png"));
    ASSERT_TRUE(QFile::link(other_users, to_other));
    ASSERT_TRUE(QFile::link(path(QStringLiteral(".users.json")), to_own));
    const QByteArray own_users = read_file(QStringLiteral(".users.json"));
    with_preview([&](LabelPreviewDialog* d) {
        dialogs_->files.push_back(to_own);
        click(d, "label_export_png");
        EXPECT_EQ(dialogs_->last().kind, Kind::Error);
        EXPECT_TRUE(QFileInfo(to_own).isSymLink());

        dialogs_->files.push_back(to_other);
        // The sole answer queued in this test; the link to the program's own file is refused with
        // an error before it.
        dialogs_->answers.push_back(true);  // replace the existing file
        click(d, "label_export_png");
        EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    });
    EXPECT_EQ(read_file(QStringLiteral(".users.json")), own_users);
    // Had the export written through the link, this file would now hold the PNG. Its old content,
    // together with a plain file where the link stood, shows that the link itself was replaced.
    QFile kept(other_users);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"users\": []}"));
    EXPECT_FALSE(QFileInfo(to_other).isSymLink());
    QImage png;
    QFile written(to_other);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(png.loadFromData(written.readAll(), "PNG"));
#endif
}

TEST_F(LabelPreviewTest, MissingSodiumIsMarkedInTheWorkbenchAndOnTheLabel) {
    // 黄油 without a sodium figure.
    QByteArray file = sample_ingredient_file();
    // Empties the last field but keeps its tab and the line end, so the row has as many columns as
    // before. If the sample row changes, nothing is replaced and the checks for the mark fail.
    file.replace("\t0.1\t0.1\t11\r\n", "\t0.1\t0.1\t\r\n");
    open_worked_example(file);
    const QString note = QStringLiteral("以下营养素含缺失数据，按 0 计算: 钠（黄油）");
    const QAbstractItemModel* m = find<QTableView>(QStringLiteral("formula_nutrition_table"))->model();
    ASSERT_EQ(m->rowCount(), 7);
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r);
        const bool sodium = r == 6;
        // Sodium is the last of the seven rows. Comparing with the flag also checks the other six:
        // they must have neither the icon in column 0 nor the note as tooltip in column 1.
        EXPECT_EQ(m->index(r, 0).data(Qt::DecorationRole).isNull(), !sodium);
        EXPECT_EQ(m->index(r, 1).data(Qt::ToolTipRole).toString() == note, sodium);
    }
    // The texts (copied by the export) carry no mark; the figure counts 0 mg.
    EXPECT_EQ(nutrition_rows().last(), QStringLiteral("钠|229mg|11%"));

    with_preview([&](LabelPreviewDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("label_missing_note"))->text(),
                  QStringLiteral("⚠️ ") + note);
        const QStringList lines = label_drawing_lines(d->drawing());
        EXPECT_TRUE(lines.contains(QStringLiteral("钠* 229mg 11%")))
            << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("* ") + note));
        EXPECT_TRUE(lines.contains(QStringLiteral("能量 2098kJ 25%")));
    });

    // Without lines there is nothing to preview.
    dialogs_->save_answers.push_back(Dialogs::SaveAnswer::DontSave);  // leave the unsaved formula
    create_formula(QStringLiteral("空配方"));
    dialogs_->clear();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("label_preview_button")), Qt::LeftButton);
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("当前配方为空，无法预览标签"));
    // The model fetched at the start is still the one in use; it is emptied when the new formula
    // has no lines.
    EXPECT_EQ(m->rowCount(), 0);
}

}  // namespace

// The sample cookie of the sample table (小麦粉, 黄油, 鸡蛋, 花生仁 and the
// compound 酱油) exports a PDF whose text holds the soy sauce's own
// ingredients in brackets and the allergen statement.
TEST_F(LabelPreviewTest, TheSampleCookiesPdfHoldsTheCompoundsIngredientsAndTheAllergenStatement) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    // The line breaks are part of the golden text, and they move with the widths of the
    // characters.
    const QString family = QFontInfo(label_font(false, 100)).family();
    if (family != QStringLiteral("Noto Sans CJK SC"))
        GTEST_SKIP() << "the golden text wraps as Noto Sans CJK SC does; the label font here is "
                     << family.toStdString();
    open_sample_cookie();
    const QString pdf = path(QStringLiteral("花生曲奇_标签.pdf"));
    with_preview([&](LabelPreviewDialog* d) {
        dialogs_->files.push_back(pdf);
        click(d, "label_export_pdf");
        EXPECT_EQ(dialogs_->last().text, QStringLiteral("标签已导出到:\n") + QDir::toNativeSeparators(pdf) +
                                             QStringLiteral("\n\n营养成分计算方式: 各配料逐行修约后相加"));
    });
    // The lines are joined with a closing line break, the same form in which the update below
    // writes them, so the comparison can be exact to the byte.
    const QString text = pdf_text_lines(pdf).join(QLatin1Char('\n')) + QLatin1Char('\n');
    QFile golden(test_data_path(QStringLiteral("label/sample_cookie_label.txt")));
    if (qEnvironmentVariableIsSet("HEHENG_UPDATE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(text.toUtf8());
        GTEST_SKIP() << "golden text written";
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.toStdString(), golden.readAll().toStdString());
}
