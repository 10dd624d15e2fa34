#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <functional>

#include "formula/ui/label_preview_dialog.h"
#include "library_ui_fixture.h"

using Kind = ScriptedDialogs::Kind;

class LabelSettingsUiTest : public LibraryUiTest {
protected:
    // Opens the preview, runs `act` on it and closes it with its close button.
    void with_preview(std::function<void(QDialog*)> act) {
        dialogs_->handlers.push_back([act](QDialog* d) {
            d->show();
            QApplication::processEvents();
            act(d);
            QTest::mouseClick(child<QPushButton>(d, "label_close"), Qt::LeftButton);
            return d->result();
        });
        QTest::mouseClick(find<QPushButton>(QStringLiteral("label_preview_button")), Qt::LeftButton);
        EXPECT_TRUE(dialogs_->handlers.empty());
    }
    QByteArray settings_file() const { return read_file(QStringLiteral("label_settings.json")); }
    // What the preview shows of the settings.
    static QString shown(QDialog* d) {
        auto* marks = child<QTableWidget>(d, "label_food_marks");
        QStringList evaporating;
        for (int r = 0; r < marks->rowCount(); ++r)
            if (marks->item(r, 1)->checkState() == Qt::Checked) evaporating << marks->item(r, 0)->text();
        return QStringList{child<QRadioButton>(d, "label_format_horizontal")->isChecked()
                               ? QStringLiteral("横排")
                               : QStringLiteral("竖排"),
                           child<QDoubleSpinBox>(d, "label_width")->text(),
                           child<QDoubleSpinBox>(d, "label_surface")->text(),
                           evaporating.join(QLatin1Char(',')),
                           child<QCheckBox>(d, "label_bold_allergens")->isChecked() ? QStringLiteral("加粗")
                                                                                    : QStringLiteral("-"),
                           child<QCheckBox>(d, "label_keep_edit")->isChecked() ? QStringLiteral("保存修改")
                                                                               : QStringLiteral("-"),
                           child<QPlainTextEdit>(d, "label_statement")->toPlainText()}
            .join(QLatin1Char('|'));
    }
};

// What the preparer chose is kept for the stored formula when the preview
// closes, comes back when it opens again, and follows the formula's rename
// and deletion.
TEST_F(LabelSettingsUiTest, SettingsAreKeptRestoredAndFollowTheFormula) {
    open_with_formulas();
    commands().load_formula(QStringLiteral("A"));
    const QByteArray kept = QByteArrayLiteral(
        "{\n  \"A\": {\n    \"format\": \"horizontal\",\n    \"width_mm\": 120.0,\n    \"surface_cm2\": "
        "48.5,\n"
        "    \"volatile_foods\": [\n      \"黄油\"\n    ],\n"
        "    \"bold_allergen_foods\": true,\n    \"statement\": {\n      \"text\": "
        "\"配料：小麦粉（特一粉）\",\n"
        "      \"generated\": \"配料：小麦粉\"\n    }\n  }\n}");
    dialogs_->clear();
    with_preview([&](QDialog* d) {
        EXPECT_EQ(shown(d).toStdString(),
                  QStringLiteral("竖排|60.0|未填写||-|-|配料：小麦粉、黄油").toStdString());
        auto* horizontal = child<QRadioButton>(d, "label_format_horizontal");
        QTest::mouseClick(horizontal, Qt::LeftButton, {}, QPoint(8, horizontal->height() / 2));
        child<QDoubleSpinBox>(d, "label_width")->setValue(120.0);
        child<QDoubleSpinBox>(d, "label_surface")->setValue(48.5);
        auto* marks = child<QTableWidget>(d, "label_food_marks");
        marks->item(1, 1)->setCheckState(Qt::Checked);
        auto* scroll = child<QScrollArea>(d, "label_settings_scroll");
        for (const char* name : {"label_bold_allergens", "label_keep_edit"}) {
            auto* box = child<QCheckBox>(d, name);
            scroll->ensureWidgetVisible(box);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        }
        child<QPlainTextEdit>(d, "label_statement")->setPlainText(QStringLiteral("配料：小麦粉（特一粉）"));
        // An export keeps them too, before the preview closes.
        QTest::mouseClick(child<QPushButton>(d, "label_copy_image"), Qt::LeftButton);
        EXPECT_EQ(settings_file(), kept);
    });
    EXPECT_EQ(settings_file(), kept);
    with_preview([](QDialog* d) {
        EXPECT_EQ(shown(d).toStdString(),
                  QStringLiteral("横排|120.0|48.5|黄油|加粗|保存修改|配料：小麦粉（特一粉）").toStdString());
    });
    // Closing without a change leaves the file as it is.
    EXPECT_EQ(settings_file(), kept);

    dialogs_->handlers.push_back([](QDialog* d) {
        type_and_confirm(d, QStringLiteral("A2"));
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("rename_formula_button")), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方名称已从 'A' 修改为 'A2'"));
    QByteArray renamed = kept;
    renamed.replace("\"A\"", "\"A2\"");
    EXPECT_EQ(settings_file(), renamed);
    with_preview([](QDialog* d) {
        EXPECT_EQ(shown(d).toStdString(),
                  QStringLiteral("横排|120.0|48.5|黄油|加粗|保存修改|配料：小麦粉（特一粉）").toStdString());
    });

    // Once the formula makes another statement the kept edit no longer
    // applies: the preview says so, and closing it drops the edit.
    add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("10"));
    dialogs_->clear();
    with_preview([](QDialog* d) {
        EXPECT_EQ(shown(d).toStdString(),
                  QStringLiteral("横排|120.0|48.5|黄油|加粗|保存修改|配料：小麦粉、白砂糖").toStdString());
        EXPECT_EQ(child<QLabel>(d, "label_statement_notes")->text(),
                  QStringLiteral(
                      "配方的配料、用量或标示设置已改变，保存的配料表修改不再适用，已按当前配方重新生成。"));
    });
    renamed = QByteArrayLiteral(
        "{\n  \"A2\": {\n    \"format\": \"horizontal\",\n    \"width_mm\": 120.0,\n    \"surface_cm2\": "
        "48.5,\n"
        "    \"volatile_foods\": [\n      \"黄油\"\n    ],\n    \"bold_allergen_foods\": true\n  }\n}");
    EXPECT_EQ(settings_file(), renamed);

    // A formula without settings opens with the defaults.
    // The loaded formula replaces the one being edited, whose new line is not kept.
    dialogs_->save_answers.push_back(Dialogs::SaveAnswer::DontSave);
    commands().load_formula(QStringLiteral("B"));
    dialogs_->clear();
    with_preview([](QDialog* d) {
        EXPECT_EQ(shown(d).toStdString(), QStringLiteral("竖排|60.0|未填写||-|-|配料：白砂糖").toStdString());
    });
    EXPECT_EQ(settings_file(), renamed);

    dialogs_->answers = {true};
    dialogs_->handlers.push_back([](QDialog* d) {
        auto* list = child<QTableView>(d, "delete_formula_list");
        click_row(list, static_cast<int>(column_texts(list, 0).indexOf(QStringLiteral("A2"))));
        QTest::mouseClick(child<QPushButton>(d, "delete_formula_confirm"), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete_formula_button")), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().text.toStdString(), "配方 'A2' 已删除!");
    EXPECT_EQ(settings_file(), QByteArrayLiteral("{}"));
}
