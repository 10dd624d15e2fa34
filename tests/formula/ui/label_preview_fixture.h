#pragma once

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
