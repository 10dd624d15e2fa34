#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QRadioButton>

#include "formula/formula_fixtures.h"
#include "formula/ui/label_preview_fixture.h"
#include "users/test_print.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

// A table of ten foods with 4.9 g fat per 100 g and nothing else.
QByteArray ten_fats_table() {
    QByteArray bytes = sample_ingredient_file();
    for (int i = 1; i <= 10; ++i)
        bytes += QStringLiteral("油料%1\t中国\t示例数据\t油脂\t0\t0\t4.9\t0\t0\t0\t0\r\n").arg(i).toUtf8();
    return bytes;
}

// The nutrition table's rows with every column: "糖|0||0.85g".
QStringList all_columns(QTableView* view) {
    QStringList rows;
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

std::string joined(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

class LabelNutritionTest : public LabelPreviewTest {
protected:
    QTableView* nutrition_view() { return find<QTableView>(QStringLiteral("formula_nutrition_table")); }

    // 60 g 小麦粉, 200 g 鸡蛋, 40 g 燕麦片, 50 g 马铃薯 and 100 g 大米, 240 g output.
    void open_sugar_example() {
        open_workbench(shipped_table());
        create_formula(QStringLiteral("杂粮蛋饼"));
        for (const auto& [food, amount] : {std::pair{"小麦粉", "60"},
                                           {"鸡蛋", "200"},
                                           {"燕麦片", "40"},
                                           {"马铃薯", "50"},
                                           {"大米", "100"}})
            add_by_double_click(QString::fromUtf8(food), QString::fromLatin1(amount));
        type_output_weight(QStringLiteral("240"));
        dialogs_->clear();
    }
    void save() {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("save_formula_button")), Qt::LeftButton);
        ASSERT_TRUE(draft().saved());
    }
    template <class T>
    static T* child(QDialog* d, const char* name) {
        T* w = d->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The claims listed in the preview: "☑低脂肪", "☐无钠（不含钠）", then the notes.
    static QStringList listed_claims(QDialog* d) {
        QStringList out;
        QWidget* section = child<QWidget>(d, "label_claims_section");
        for (QWidget* w : section->findChildren<QWidget*>()) {
            if (auto* box = qobject_cast<QCheckBox*>(w))
                out << (box->isChecked() ? QStringLiteral("☑") : QStringLiteral("☐")) + box->text();
            else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy() == nullptr)
                out << label->text();
        }
        return out;
    }
};

// Beside each label value the workbench shows the value from the lines'
// unrounded values; where rounding each line first changed the label value,
// the row is marked and its tool tip names the foods whose contribution the
// line's rounding took to 0.
TEST_F(LabelNutritionTest, TheWorkbenchShowsTheCalculatedValueAndNamesWhatTheRoundingPerLineHid) {
    open_sugar_example();
    EXPECT_EQ(nutrition_view()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("计算值"));
    EXPECT_EQ(joined(all_columns(nutrition_view())),
              joined(texts({"能量|1814kJ|22%|1816.50kJ", "蛋白质|20.0g|33%|20.02g", "脂肪|9.0g|15%|9.08g",
                            "—饱和脂肪|2.5g|13%|2.52g", "碳水化合物|67.1g|22%|67.07g", "—糖|0||0.85g",
                            "钠|110mg|6%|114.33mg"})));
    const char* const notes[] = {
        "计算值1816.50kJ一次修约为1817kJ，逐行修约后相加为1814kJ\n逐行修约时含量被舍为0的配料: 马铃薯",
        nullptr,
        "计算值9.08g一次修约为9.1g，逐行修约后相加为9.0g\n逐行修约时含量被舍为0的配料: 马铃薯",
        nullptr,
        nullptr,
        "计算值0.85g一次修约为0.8g，逐行修约后相加为0\n逐行修约时含量被舍为0的配料: "
        "小麦粉、鸡蛋、燕麦片、马铃薯、大米",
        "计算值114.33mg一次修约为114mg，逐行修约后相加为110mg\n逐行修约时含量被舍为0的配料: "
        "小麦粉、燕麦片、马铃薯、大米",
    };
    const QAbstractItemModel* m = nutrition_view()->model();
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r);
        const QModelIndex calculated = m->index(r, 3);
        const char* note = notes[r];
        // An unmarked cell's tool tip is its text.
        EXPECT_EQ(calculated.data(Qt::ToolTipRole).toString(),
                  note ? QString::fromUtf8(note) : calculated.data().toString());
        EXPECT_EQ(calculated.data(Qt::DecorationRole).isNull(), note == nullptr);
        // The label's own columns carry no such mark.
        EXPECT_EQ(m->index(r, 1).data(Qt::ToolTipRole), m->index(r, 1).data());
    }
}

// Ten foods of 10 g with 4.9 g fat per 100 g: each line's 0.49 g is 0, and
// so is the label's fat; the calculated value is 4.9 g.
TEST_F(LabelNutritionTest, TenSmallFatsAreMarkedAsRoundedAway) {
    open_workbench(ten_fats_table());
    create_formula(QStringLiteral("十种油料"));
    for (int i = 1; i <= 10; ++i) add_by_double_click(QStringLiteral("油料%1").arg(i), QStringLiteral("10"));
    const QModelIndex fat = nutrition_view()->model()->index(2, 3);
    EXPECT_EQ(all_columns(nutrition_view()).value(2), QStringLiteral("脂肪|0|0%|4.90g"));
    EXPECT_EQ(fat.data(Qt::ToolTipRole).toString(),
              QStringLiteral("计算值4.90g一次修约为4.9g，逐行修约后相加为0\n逐行修约时含量被舍为0的配料: "
                             "油料1、油料2、油料3、油料4、油料5、油料6、油料7、油料8、油料9、油料10"));
}

// With "rounding_stage": "once" the workbench, the label and the export
// round once, and the preview and the export say so.
TEST_F(LabelNutritionTest, RoundedOnceTheWorkbenchAndTheLabelShowTheOnceFiguresAndSaySo) {
    write_file(QStringLiteral("heheng_settings.json"), QByteArrayLiteral(R"({"rounding_stage": "once"})"));
    open_sugar_example();
    EXPECT_EQ(joined(all_columns(nutrition_view())),
              joined(texts({"能量|1817kJ|22%|1816.50kJ", "蛋白质|20.0g|33%|20.02g", "脂肪|9.1g|15%|9.08g",
                            "—饱和脂肪|2.5g|13%|2.52g", "碳水化合物|67.1g|22%|67.07g", "—糖|0.8g||0.85g",
                            "钠|114mg|6%|114.33mg"})));
    for (int r = 0; r < 7; ++r)
        EXPECT_TRUE(nutrition_view()->model()->index(r, 3).data(Qt::DecorationRole).isNull());
    const QString png = path(QStringLiteral("label.png"));
    with_preview([&](LabelPreviewDialog* d) {
        EXPECT_EQ(child<QLabel>(d, "label_rounding_stage")->text(),
                  QStringLiteral("计算方式: 各配料未修约值相加后一次修约"));
        const QStringList lines = label_drawing_lines(d->drawing());
        EXPECT_EQ(joined(lines.mid(2, 7)),
                  joined(texts({"能量 1817kJ 22%", "蛋白质 20.0g 33%", "脂肪 9.1g 15%", "—饱和脂肪 2.5g 13%",
                                "碳水化合物 67.1g 22%", "—糖 0.8g", "钠 114mg 6%"})));
        dialogs_->files.push_back(png);
        click(d, "label_export_png");
        EXPECT_EQ(dialogs_->last().text,
                  QStringLiteral("标签已导出到:\n") + QDir::toNativeSeparators(png) +
                      QStringLiteral("\n\n营养成分计算方式: 各配料未修约值相加后一次修约"));
    });
}

// The 2011 edition: five nutrients, every "0" limit inclusive, a 0 row
// with its unit, no sentence; its claims know no sugar.
TEST_F(LabelNutritionTest, TheEditionChooserGivesThe2011Table) {
    open_workbench(ten_fats_table());
    create_formula(QStringLiteral("十种油料"));
    for (int i = 1; i <= 10; ++i) add_by_double_click(QStringLiteral("油料%1").arg(i), QStringLiteral("10"));
    dialogs_->clear();
    with_preview([&](LabelPreviewDialog* d) {
        auto* edition = child<QComboBox>(d, "label_edition");
        EXPECT_EQ(edition->currentText(), QStringLiteral("GB 28050-2025"));
        EXPECT_EQ(edition->itemText(1), QStringLiteral("GB 28050-2011（2027-03-16前生产）"));
        edition->setCurrentIndex(1);
        // The table and then the statement, without a sentence between them.
        const QStringList lines = label_drawing_lines(d->drawing());
        EXPECT_EQ(joined(lines.mid(0, 8)),
                  joined(texts({"营养成分表", "项目 每100克 营养素参考值%", "能量 0kJ 0%", "蛋白质 0g 0%",
                                "脂肪 0g 0%", "碳水化合物 0g 0%", "钠 0mg 0%",
                                "配料：油料1、油料2、油料3、油料4、油料5、油料"})));
        EXPECT_EQ(joined(listed_claims(d)),
                  joined(texts({"☐无能量", "☐低能量", "☐低蛋白质", "☐无脂肪（不含脂肪）", "☐低脂肪",
                                "☐无钠（不含钠）", "☐极低钠", "☐低钠"})));
    });
}

// A ticked claim is printed under the table; once a change of the formula's
// foods makes it false, the preview shows it ticked with the reason, lists
// the near miss, and every export refuses it.
TEST_F(LabelNutritionTest, ATickedClaimIsPrintedAndRefusedOnceTheFormulaNoLongerMeetsIt) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    open_workbench(shipped_table());
    create_formula(QStringLiteral("米饭土豆泥"));
    add_by_double_click(QStringLiteral("大米"), QStringLiteral("100"));
    add_by_double_click(QStringLiteral("马铃薯"), QStringLiteral("100"));
    save();
    dialogs_->clear();
    const QString pdf = path(QStringLiteral("米饭土豆泥_标签.pdf"));
    with_preview([&](LabelPreviewDialog* d) {
        EXPECT_EQ(
            joined(listed_claims(d)),
            joined(texts({"☐无脂肪（不含脂肪）", "☐低脂肪", "☐无饱和脂肪（不含饱和脂肪）", "☐低饱和脂肪",
                          "☐无糖（不含糖）", "☐低糖", "☐无钠（不含钠）", "☐极低钠", "☐低钠"})));
        child<QCheckBox>(d, "label_claim_低脂肪")->setChecked(true);
        dialogs_->files.push_back(pdf);
        click(d, "label_export_pdf");
        EXPECT_EQ(dialogs_->last().kind, Kind::Information);
        click(d, "label_close");
    });
    EXPECT_EQ(joined(pdf_text_lines(pdf)),
              joined(texts({"营养成分表", "项目 每100克 营养素参考值%", "能量 889kJ 11%", "蛋白质 4.7g 8%",
                            "脂肪 0 0%", "—饱和脂肪 0.1g 1%", "碳水化合物 47.6g 16%", "—糖 0", "钠 0 0%",
                            "儿童青少年应避免过量摄入盐油糖。", "低脂肪", "配料：大米、马铃薯"})));

    // 7 g of butter: 3.1 g of fat.
    add_by_double_click(QStringLiteral("黄油"), QStringLiteral("7"));
    ASSERT_EQ(nutrition_rows().value(2), QStringLiteral("脂肪|3.1g|5%"));
    const QByteArray written = read_file(QStringLiteral("米饭土豆泥_标签.pdf"));
    dialogs_->clear();
    with_preview([&](LabelPreviewDialog* d) {
        EXPECT_EQ(joined(listed_claims(d)),
                  joined(texts({"☑低脂肪", "“低脂肪”已不满足：脂肪≤3g/100g，本品3.1g/100g", "☐无糖（不含糖）",
                                "☐低糖", "☐无钠（不含钠）", "☐极低钠", "☐低钠",
                                "接近 低脂肪: 脂肪≤3g/100g，本品3.1g/100g",
                                "接近 低饱和脂肪: 饱和脂肪≤1.5g/100g，本品1.8g/100g"})));
        for (const char* button : {"label_export_pdf", "label_export_png", "label_copy_image"}) {
            SCOPED_TRACE(button);
            dialogs_->clear();
            click(d, button);
            ASSERT_EQ(dialogs_->shown.size(), 1u);  // no file is asked for
            EXPECT_EQ(dialogs_->last().kind, Kind::Error);
            EXPECT_EQ(dialogs_->last().text,
                      QStringLiteral(
                          "以下勾选的营养声称已不成立，无法导出:\n“低脂肪”已不满足：脂肪≤3g/100g，本品3.1g/"
                          "100g\n\n请取消勾选或修改配方后再导出。"));
        }
        // Unticked, the claim goes from the label and the export goes ahead.
        child<QCheckBox>(d, "label_claim_低脂肪")->setChecked(false);
        EXPECT_FALSE(label_drawing_lines(d->drawing()).contains(QStringLiteral("低脂肪")));
        dialogs_->clear();
        dialogs_->files.push_back(path(QStringLiteral("other.pdf")));
        click(d, "label_export_pdf");
        EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    });
    EXPECT_EQ(read_file(QStringLiteral("米饭土豆泥_标签.pdf")), written);
}

// Per serving: the serving's column beside the one per 100 g or alone, each
// with its NRV%, and the text format, as the PDF reads back.
TEST_F(LabelNutritionTest, PerServingColumnsAndTheTextFormatAreExported) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    open_worked_example();
    const QString table_pdf = path(QStringLiteral("table.pdf"));
    const QString text_pdf = path(QStringLiteral("text.pdf"));
    with_preview([&](LabelPreviewDialog* d) {
        child<QDoubleSpinBox>(d, "label_serving_size")->setValue(30);
        child<QComboBox>(d, "label_columns")->setCurrentIndex(1);
        dialogs_->files.push_back(table_pdf);
        click(d, "label_export_pdf");
        child<QComboBox>(d, "label_columns")->setCurrentIndex(2);
        EXPECT_EQ(
            joined(label_drawing_lines(d->drawing()).mid(0, 10)),
            joined(texts({"营养成分表", "项目 每份（30克） 营养素参考值%", "能量 630kJ 8%", "蛋白质 2.9g 5%",
                          "脂肪 6.0g 10%", "—饱和脂肪 3.6g 18%", "碳水化合物 21.1g 7%", "—糖 4.8g",
                          "钠 70mg 4%", "儿童青少年应避免过量摄入盐油糖。"})));
        child<QComboBox>(d, "label_columns")->setCurrentIndex(1);
        child<QRadioButton>(d, "label_format_text")->setChecked(true);
        dialogs_->files.push_back(text_pdf);
        click(d, "label_export_pdf");
    });
    EXPECT_EQ(joined(pdf_text_lines(table_pdf)),
              joined(texts({"营养成分表", "项目 每100克 营养素参考值% 每份（30克） 营养素参考值%",
                            "能量 2098kJ 25% 630kJ 8%", "蛋白质 9.5g 16% 2.9g 5%", "脂肪 20.0g 33% 6.0g 10%",
                            "—饱和脂肪 12.1g 61% 3.6g 18%", "碳水化合物 70.4g 23% 21.1g 7%", "—糖 16.0g 4.8g",
                            "钠 232mg 12% 70mg 4%", "儿童青少年应避免过量摄入盐油糖。",
                            "配料：小麦粉、黄油、白砂糖、食盐"})));
    // The text wraps at the table's width; joined, it reads as the table does.
    const QStringList text_lines = pdf_text_lines(text_pdf);
    ASSERT_FALSE(text_lines.isEmpty());
    EXPECT_EQ(text_lines.mid(0, text_lines.size() - 1).join(QString()).toStdString(),
              "营养成分表（每100克）：能量2098千焦（25%）、蛋白质9.5克（16%）、脂肪20.0克（33%）、饱和脂肪12."
              "1克（61%"
              "）、碳水化合物70.4克（23%）、糖16.0克、钠232毫克（12%）；每份30克：能量630千焦（8%）、蛋白质2."
              "9克（5%"
              "）、脂肪6.0克（10%）、饱和脂肪3.6克（18%）、碳水化合物21.1克（7%）、糖4.8克、钠70毫克（4%"
              "）。儿童青少"
              "年应避免过量摄入盐油糖。");
    EXPECT_EQ(text_lines.last(), QStringLiteral("配料：小麦粉、黄油、白砂糖、食盐"));
}

// The choices are the stored formula's label settings: written when the
// preview closes and shown again when it opens.
TEST_F(LabelNutritionTest, TheLabelSettingsAreRestoredWhenThePreviewOpensAgain) {
    open_worked_example();
    save();
    // Looked at and closed, the preview writes nothing.
    with_preview([&](LabelPreviewDialog* d) { click(d, "label_close"); });
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("label_settings.json"))));
    // A second formula with half the butter, compared with the first.
    dialogs_->clear();
    create_formula(QStringLiteral("少油曲奇"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("200"));
    add_by_double_click(QStringLiteral("黄油"), QStringLiteral("30"));
    add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("40"));
    type_output_weight(QStringLiteral("230"));
    save();
    dialogs_->clear();
    with_preview([&](LabelPreviewDialog* d) {
        auto* reference = child<QComboBox>(d, "label_claim_reference");
        EXPECT_EQ(reference->count(), 2);  // none, and the other formula
        reference->setCurrentIndex(reference->findText(QStringLiteral("曲奇饼干")));
        // Per 100 g each nutrient against the reference, with a claim where
        // the difference reaches 25 %.
        EXPECT_EQ(
            joined(listed_claims(d)),
            joined(texts({"☐蛋白质来源（含有蛋白质）", "☐无钠（不含钠）", "☐极低钠", "☐低钠",
                          "能量: 减少19.4%", "蛋白质: 减少3.2%", "☐脂肪减少48%（与参照配方相比减少48.5%）",
                          "☐饱和脂肪减少51%（与参照配方相比减少51.2%）", "碳水化合物: 减少3.7%",
                          "糖: 减少3.8%", "☐钠减少100%（与参照配方相比减少100.0%）"})));
        child<QRadioButton>(d, "label_format_text")->setChecked(true);
        child<QDoubleSpinBox>(d, "label_width")->setValue(70);
        child<QRadioButton>(d, "label_liquid")->setChecked(true);
        child<QDoubleSpinBox>(d, "label_density")->setValue(1.03);
        child<QComboBox>(d, "label_serving_unit")->setCurrentIndex(1);
        child<QDoubleSpinBox>(d, "label_serving_size")->setValue(250);
        child<QComboBox>(d, "label_columns")->setCurrentIndex(1);
        child<QComboBox>(d, "label_edition")->setCurrentIndex(1);
        child<QCheckBox>(d, "label_claim_脂肪减少48%")->setChecked(true);
        EXPECT_TRUE(label_drawing_lines(d->drawing()).contains(QStringLiteral("脂肪减少48%")));
        click(d, "label_close");
    });
    EXPECT_EQ(read_file(QStringLiteral("label_settings.json")).toStdString(), R"({
  "少油曲奇": {
    "format": "text",
    "width_mm": 70.0,
    "bold_allergen_foods": false,
    "edition": "2011",
    "liquid": true,
    "density_g_per_ml": 1.03,
    "serving_size": 250.0,
    "serving_unit": "mL",
    "columns": "both",
    "ticked_claims": [
      "脂肪减少48%"
    ],
    "reference_formula": "曲奇饼干"
  }
})");
    with_preview([&](LabelPreviewDialog* d) {
        EXPECT_TRUE(child<QRadioButton>(d, "label_format_text")->isChecked());
        EXPECT_EQ(child<QDoubleSpinBox>(d, "label_width")->value(), 70.0);
        EXPECT_EQ(child<QComboBox>(d, "label_edition")->currentIndex(), 1);
        EXPECT_TRUE(child<QRadioButton>(d, "label_liquid")->isChecked());
        EXPECT_EQ(child<QDoubleSpinBox>(d, "label_density")->value(), 1.03);
        EXPECT_EQ(child<QDoubleSpinBox>(d, "label_serving_size")->value(), 250.0);
        EXPECT_EQ(child<QComboBox>(d, "label_serving_unit")->currentText(), QStringLiteral("毫升"));
        EXPECT_EQ(child<QComboBox>(d, "label_columns")->currentIndex(), 1);
        EXPECT_EQ(child<QComboBox>(d, "label_claim_reference")->currentText(), QStringLiteral("曲奇饼干"));
        EXPECT_TRUE(child<QCheckBox>(d, "label_claim_脂肪减少48%")->isChecked());
        const QStringList lines = label_drawing_lines(d->drawing());
        EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("营养成分表（每100毫升）：能量")))
            << joined(lines);
        EXPECT_TRUE(lines.contains(QStringLiteral("脂肪减少48%")));
    });
    // The other formula's label keeps its defaults.
    EXPECT_FALSE(read_file(QStringLiteral("label_settings.json")).contains("\"曲奇饼干\": {"));
}

}  // namespace
