#pragma once

#include "common/json_text.h"
#include "formula/ui/workbench_fixture.h"

using namespace heheng;

// The workbench with three stored formulas A, B and C (A uses 小麦粉 and
// 黄油), and helpers for the library's dialogs.
class LibraryUiTest : public WorkbenchTest {
protected:
    static QByteArray three_formulas() {
        return QByteArrayLiteral(R"json({
  "A": {
    "name": "A",
    "ingredients": [
      {"食物名称": "小麦粉", "用量": 200.0, "calculated_nutrients": {}},
      {"食物名称": "黄油", "用量": 60.0, "calculated_nutrients": {}}
    ],
    "total_input_weight": 260.0,
    "total_output_weight": 250.0,
    "sort_column": null,
    "sort_reverse": false,
    "created_user": "li",
    "created_time": "2025-01-02 08:00:00",
    "updated_user": "li",
    "updated_time": "2025-01-03 08:00:00"
  },
  "B": {"name": "B", "ingredients": [{"食物名称": "白砂糖", "用量": 40.0}]},
  "C": {"name": "C", "ingredients": []}
})json");
    }

    MainWindow& open_with_formulas() {
        write_file(QStringLiteral("formulas.txt"), three_formulas());
        return open_workbench();
    }

    ordered_json stored() const {
        QString error;
        auto j = json_parse(read_file(QStringLiteral("formulas.txt")), &error);
        EXPECT_TRUE(j.has_value()) << error.toStdString();
        return j.value_or(ordered_json());
    }
    QStringList stored_names() const {
        QStringList names;
        // The ordered type keeps the file's key order, so a record moved to the end shows up as
        // the last name.
        const ordered_json j = stored();
        for (auto it = j.begin(); it != j.end(); ++it) names << QString::fromStdString(it.key());
        return names;
    }

    // Types a new name in the rename dialog and confirms with Return;
    // returns whether the dialog is still open.
    static bool type_and_confirm(QDialog* d, const QString& name) {
        auto* entry = d->findChild<QLineEdit*>(QStringLiteral("rename_entry"));
        entry->setText(name);
        QTest::keyClick(entry, Qt::Key_Return);
        return d->isVisible();
    }

    template <typename T>
    static T* child(QDialog* d, const char* name) {
        // Reports a missing widget by its name; the expectation does not end the test, and null is
        // returned.
        T* w = d->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};
