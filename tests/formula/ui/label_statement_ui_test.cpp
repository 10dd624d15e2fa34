#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <functional>

#include "formula/ui/label_painter.h"
#include "formula/ui/label_preview_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

template <typename T>
T* child(QDialog* d, const char* name) {
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Clicks a check box of the settings, scrolled into view as a user would.
void click_box(QDialog* d, const char* name) {
    auto* box = child<QCheckBox>(d, name);
    child<QScrollArea>(d, "label_settings_scroll")->ensureWidgetVisible(box);
    // On the box itself: the row is wider than the box and its text.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

QString text_of(QDialog* d, const char* label) {
    QLabel* l = child<QLabel>(d, label);
    return l->isVisible() ? l->text() : QString();
}

// Ticks or clears a food's mark in the statement panel (column 1: evaporates,
// 2: leaves out its own ingredients).
void mark(QDialog* d, const QString& food, int column, bool on) {
    auto* table = child<QTableWidget>(d, "label_food_marks");
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == food)
            table->item(r, column)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Which marks the panel offers per food: "name:V" for evaporating, "B" for
// the brackets, ticked ones in capitals, lower case when offered.
QStringList offered_marks(QDialog* d) {
    auto* table = child<QTableWidget>(d, "label_food_marks");
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QString marks;
        for (const auto& [column, letter] : {std::pair<int, char>{1, 'v'}, {2, 'b'}}) {
            QTableWidgetItem* item = table->item(r, column);
            if (!(item->flags() & Qt::ItemIsUserCheckable)) continue;
            const QChar c = QLatin1Char(letter);
            marks += item->checkState() == Qt::Checked ? c.toUpper() : c;
        }
        out << table->item(r, 0)->text() + QLatin1Char(':') + marks;
    }
    return out;
}

// The statement's characters beneath the table that are set in bold.
QString bold_below_table(const LabelDrawing& d) {
    QString bold;
    for (const LabelChar& c : d.chars)
        if (c.bold && c.baseline_mm > d.frame_mm.bottom()) bold += c.text;
    return bold;
}

}  // namespace

class LabelStatementTest : public LabelPreviewTest {
protected:
    // Opens the preview, runs `act` on it and closes it as the close button does.
    void with_shown_preview(std::function<void(LabelPreviewDialog*)> act) {
        dialogs_->handlers.push_back([act](QDialog* d) {
            auto* preview = dynamic_cast<LabelPreviewDialog*>(d);
            EXPECT_NE(preview, nullptr);
            // Shown as the modal run shows it, so that its panels are laid out.
            d->show();
            QApplication::processEvents();
            if (preview) act(preview);
            QTest::mouseClick(child<QPushButton>(d, "label_close"), Qt::LeftButton);
            return d->result();
        });
        QTest::mouseClick(find<QPushButton>(QStringLiteral("label_preview_button")), Qt::LeftButton);
        EXPECT_TRUE(dialogs_->handlers.empty());
    }
    static QString statement(QDialog* d) {
        return child<QPlainTextEdit>(d, "label_statement")->toPlainText();
    }
};

// The cookie's statement declares the soy sauce's own ingredients and the
// allergens of all five foods; the marks change the statement and the label.
TEST_F(LabelStatementTest, TheStatementPanelShowsTheAllergenLineAndAppliesTheMarks) {
    open_sample_cookie();
    with_shown_preview([](LabelPreviewDialog* d) {
        EXPECT_EQ(statement(d),
                  QStringLiteral("配料：小麦粉、黄油、鸡蛋、花生仁、酱油（水、大豆、小麦、食盐）"));
        const QString allergens = QStringLiteral(
            "致敏物质提示：含有麸质的谷物及其制品、蛋类及其制品、花生及其制品、大豆及其制品、乳及乳制品；"
            "可能含有坚果及其果仁类制品");
        EXPECT_EQ(text_of(d, "label_allergen_line"), allergens);
        EXPECT_EQ(text_of(d, "label_unrecorded_allergens"), QString());
        EXPECT_EQ(d->label_input().allergen_line, allergens);
        // Every food may evaporate; only the compound 酱油 (10 of 380 g) may
        // leave out its ingredients.
        EXPECT_EQ(offered_marks(d),
                  (QStringList{QStringLiteral("小麦粉:v"), QStringLiteral("黄油:v"), QStringLiteral("鸡蛋:v"),
                               QStringLiteral("花生仁:v"), QStringLiteral("酱油:vb")}));
        EXPECT_EQ(bold_below_table(d->drawing()), QString());

        click_box(d, "label_bold_allergens");
        EXPECT_EQ(bold_below_table(d->drawing()), QStringLiteral("小麦粉黄油鸡蛋花生仁酱油"));
        mark(d, QStringLiteral("酱油"), 2, true);
        EXPECT_EQ(statement(d), QStringLiteral("配料：小麦粉、黄油、鸡蛋、花生仁、酱油"));
        EXPECT_EQ(d->label_input().statement, QStringLiteral("配料：小麦粉、黄油、鸡蛋、花生仁、酱油"));
        mark(d, QStringLiteral("黄油"), 1, true);
        EXPECT_EQ(statement(d), QStringLiteral("配料：小麦粉、鸡蛋、花生仁、酱油"));
        EXPECT_EQ(bold_below_table(d->drawing()), QStringLiteral("小麦粉鸡蛋花生仁酱油"));
        // The allergens of a food left out stay declared.
        EXPECT_EQ(d->label_input().allergen_line, allergens);
        mark(d, QStringLiteral("黄油"), 1, false);
        mark(d, QStringLiteral("酱油"), 2, false);
        EXPECT_EQ(statement(d),
                  QStringLiteral("配料：小麦粉、黄油、鸡蛋、花生仁、酱油（水、大豆、小麦、食盐）"));
    });
}

// A table without the allergen columns: the preview names every food as
// not recorded, and neither that notice nor an allergen line reaches the label.
TEST_F(LabelStatementTest, FoodsWithoutRecordedAllergensAreNamedInThePreviewOnly) {
    open_workbench();
    create_formula(QStringLiteral("曲奇饼干"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("200"));
    add_by_double_click(QStringLiteral("黄油"), QStringLiteral("60"));
    type_output_weight(QStringLiteral("250"));
    dialogs_->clear();
    with_shown_preview([](LabelPreviewDialog* d) {
        EXPECT_EQ(text_of(d, "label_unrecorded_allergens"),
                  QStringLiteral("⚠️ "
                                 "以下配料的致敏物质尚未录入，致敏物质提示可能不完整：小麦粉、黄油"));
        EXPECT_EQ(text_of(d, "label_allergen_line"), QStringLiteral("（标签上无致敏物质提示）"));
        EXPECT_EQ(d->label_input().allergen_line, QString());
        const QString drawn = label_drawing_lines(d->drawing()).join(QLatin1Char('\n'));
        EXPECT_FALSE(drawn.contains(QStringLiteral("致敏"))) << drawn.toStdString();
        EXPECT_EQ(offered_marks(d), (QStringList{QStringLiteral("小麦粉:v"), QStringLiteral("黄油:v")}));
    });
}

// With a surface above 35 cm², a label whose smallest text is below 1.8 mm
// is warned of in red with the least width that meets it; at that width the
// warning goes. The export asks with the same warning, and "no" writes
// nothing.
TEST_F(LabelStatementTest, TheSizeWarningNamesTheLeastWidthAndTheExportAsksWithIt) {
    const QString family = QFontInfo(label_font(false, 100)).family();
    if (family != QStringLiteral("Noto Sans CJK SC"))
        GTEST_SKIP() << "the heights are those of Noto Sans CJK SC; the label font here is "
                     << family.toStdString();
    open_sample_cookie();
    with_shown_preview([this](LabelPreviewDialog* d) {
        auto* surface = child<QDoubleSpinBox>(d, "label_surface");
        EXPECT_EQ(surface->text(), QStringLiteral("未填写"));
        auto* outcome = child<QLabel>(d, "label_legibility_outcome");
        EXPECT_EQ(outcome->text(),
                  QStringLiteral("最小文字高度 1.70 mm（包装最大表面积大于 35 cm² 时须不小于 1.8 mm）"));
        surface->setValue(35.0);
        EXPECT_EQ(outcome->text(),
                  QStringLiteral("最小文字高度 1.70 mm（包装最大表面积大于 35 cm² 时须不小于 1.8 mm）"));
        surface->setValue(35.1);
        const QString warning =
            QStringLiteral("⚠️ 最小文字高度 1.70 mm，低于 1.8 mm 的要求") +
            QStringLiteral("（包装最大表面积大于 35 cm²）。表格宽度至少 63.3 mm 时符合要求。");
        EXPECT_EQ(outcome->text(), warning);
        EXPECT_EQ(outcome->property("colour").toString(), QStringLiteral("#e74c3c"));

        dialogs_->files.push_back(path(QStringLiteral("太小.pdf")));
        QTest::mouseClick(child<QPushButton>(d, "label_export_pdf"), Qt::LeftButton);
        ASSERT_EQ(dialogs_->of_kind(Kind::Question).size(), 1u);
        EXPECT_EQ(dialogs_->of_kind(Kind::Question)[0].title, QStringLiteral("确认"));
        EXPECT_EQ(dialogs_->of_kind(Kind::Question)[0].text, warning + QStringLiteral("\n\n仍要导出吗？"));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("太小.pdf"))));
        dialogs_->answers.push_back(true);
        QTest::mouseClick(child<QPushButton>(d, "label_export_pdf"), Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("太小.pdf"))));

        child<QDoubleSpinBox>(d, "label_width")->setValue(63.2);
        EXPECT_TRUE(outcome->text().startsWith(QStringLiteral("⚠️ 最小文字高度 1.79 mm")))
            << outcome->text().toStdString();
        child<QDoubleSpinBox>(d, "label_width")->setValue(63.3);
        EXPECT_EQ(outcome->text(), QStringLiteral("最小文字高度 1.80 mm，符合要求。"));
        dialogs_->clear();
        dialogs_->files.push_back(path(QStringLiteral("合格.pdf")));
        QTest::mouseClick(child<QPushButton>(d, "label_export_pdf"), Qt::LeftButton);
        EXPECT_TRUE(dialogs_->of_kind(Kind::Question).empty());
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("合格.pdf"))));
    });
}

// The text format on a package above 100 cm² is warned of in red, and the
// export asks with the warning; a confirmed export is written.
TEST_F(LabelStatementTest, TheTextFormatOnAPackageAbove100SquareCentimetresIsWarnedOf) {
    open_sample_cookie();
    with_shown_preview([this](LabelPreviewDialog* d) {
        const QString text_warning =
            QStringLiteral("⚠️ 包装最大表面积大于 100 cm²，不宜使用文字格式。");
        auto* surface = child<QDoubleSpinBox>(d, "label_surface");
        auto* outcome = child<QLabel>(d, "label_legibility_outcome");
        surface->setValue(150.0);
        EXPECT_FALSE(outcome->text().contains(text_warning));
        child<QRadioButton>(d, "label_format_text")->setChecked(true);
        // A size warning, when the font makes one, stands on the line before.
        EXPECT_TRUE(outcome->text().endsWith(text_warning)) << outcome->text().toStdString();
        EXPECT_EQ(outcome->property("colour").toString(), QStringLiteral("#e74c3c"));
        const QString shown = outcome->text();

        dialogs_->files.push_back(path(QStringLiteral("文字.pdf")));
        QTest::mouseClick(child<QPushButton>(d, "label_export_pdf"), Qt::LeftButton);
        ASSERT_EQ(dialogs_->of_kind(Kind::Question).size(), 1u);
        EXPECT_EQ(dialogs_->of_kind(Kind::Question)[0].text, shown + QStringLiteral("\n\n仍要导出吗？"));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("文字.pdf"))));
        dialogs_->answers.push_back(true);
        QTest::mouseClick(child<QPushButton>(d, "label_export_pdf"), Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("文字.pdf"))));

        surface->setValue(100.0);
        EXPECT_FALSE(outcome->text().contains(text_warning)) << outcome->text().toStdString();
    });
}
