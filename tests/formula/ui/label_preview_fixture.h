#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <optional>

#include "formula/ui/label_preview_dialog.h"
#include "formula/ui/workbench_fixture.h"

// The output of a command-line tool, or nullopt when it is not installed.
inline std::optional<QString> run_tool(const QString& tool, const QStringList& args) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The non-empty lines of a text, blanks runs made one blank.
inline QStringList simplified_lines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString s = line.simplified();
        if (!s.isEmpty()) out << s;
    }
    return out;
}

// The text of a PDF as pdftotext reads it (-layout), simplified lines.
inline QStringList pdf_text_lines(const QString& pdf) {
    return simplified_lines(
        run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .value_or(QString()));
}

// The sample table that the program ships.
inline QByteArray shipped_table() {
    QFile f(QStringLiteral(HEHENG_SOURCE_DIR "/data/swyycf.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The workbench with the label preview opened from it.
class LabelPreviewTest : public WorkbenchTest {
protected:
    // The worked example on the workbench: four lines, output weight 260 g.
    MainWindow& open_worked_example(const QByteArray& ingredient_file = sample_ingredient_file()) {
        MainWindow& app = open_workbench(ingredient_file);
        create_formula(QStringLiteral("曲奇饼干"));
        add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("200"));
        add_by_double_click(QStringLiteral("黄油"), QStringLiteral("60"));
        add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("40"));
        add_by_double_click(QStringLiteral("食盐"), QStringLiteral("1.5"));
        type_output_weight(QStringLiteral("260"));
        dialogs_->clear();
        return app;
    }
    // The sample cookie of the shipped table: 小麦粉, 黄油, 鸡蛋, 花生仁 and
    // the compound 酱油, output weight 350 g.
    void open_sample_cookie() {
        open_workbench(shipped_table());
        create_formula(QStringLiteral("花生曲奇"));
        add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("200"));
        add_by_double_click(QStringLiteral("黄油"), QStringLiteral("80"));
        add_by_double_click(QStringLiteral("鸡蛋"), QStringLiteral("50"));
        add_by_double_click(QStringLiteral("花生仁"), QStringLiteral("40"));
        add_by_double_click(QStringLiteral("酱油"), QStringLiteral("10"));
        type_output_weight(QStringLiteral("350"));
        dialogs_->clear();
    }
    // Opens the preview and runs `act` on it while it is open.
    void with_preview(std::function<void(LabelPreviewDialog*)> act) {
        dialogs_->handlers.push_back([act](QDialog* d) {
            auto* preview = dynamic_cast<LabelPreviewDialog*>(d);
            EXPECT_NE(preview, nullptr);
            if (preview) act(preview);
            return static_cast<int>(QDialog::Rejected);
        });
        QTest::mouseClick(find<QPushButton>(QStringLiteral("label_preview_button")), Qt::LeftButton);
        EXPECT_TRUE(dialogs_->handlers.empty());
    }
    static void click(QDialog* d, const char* name) {
        QTest::mouseClick(d->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
};
