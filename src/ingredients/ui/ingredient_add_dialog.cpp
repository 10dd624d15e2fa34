/*
 * Builds the form for a new ingredient record and carries its save through. The constructor fills
 * entries_ with the widgets of COLUMNS() first and those of the label columns after them, and
 * save() relies on that order to split the texts again. A save has to pass the required fields,
 * the plausibility of the nutrients and the question about empty nutrients, in that order, before
 * the repository is touched; a stop at one of them leaves the dialog open.
 */
#include "ingredients/ui/ingredient_add_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/plausibility.h"

namespace heheng {

namespace {

QString label_text(const QString& column) {
    return column == COLUMNS()[0] ? QStringLiteral("*食物名称:") : column + QStringLiteral(":");
}

}  // namespace

IngredientAddDialog::IngredientAddDialog(IngredientRepository* repository, const QString& operator_name,
                                         QWidget* parent)
    : IngredientDialog(&repository->table(), operator_name, QStringLiteral("add_dialog"),
                       QStringLiteral("➕ 添加食材"), parent),
      repository_(repository),
      operator_name_(operator_name) {
    QStringList labels;
    for (const QString& column : LOGGED_COLUMNS()) labels << label_text(column);
    // One width serves the text entries and the label rows alike, so that their fields start at
    // the same x.
    const int labels_width = label_width(labels, 15);
    for (const QString& column : COLUMNS()) {
        if (CHOICE_FIELDS().contains(column)) {
            entries_.emplace_back(column, add_choice_row(column));
            continue;
        }
        const bool is_name = column == COLUMNS()[0];
        QLabel* label =
            make_label(label_text(column), theme::font(10), is_name ? theme::red() : theme::navy());
        entries_.emplace_back(column, add_entry_row(column, label, labels_width, QString()));
    }
    // Has to follow the loop over COLUMNS(), since save() tells the two groups apart by position
    // only.
    add_label_rows(&entries_, labels_width, {});

    auto* note = make_label(QStringLiteral("* 为必填字段"), theme::font(9), theme::grey(), this);
    note->setAlignment(Qt::AlignHCenter);
    note->setContentsMargins(0, 10, 0, 0);
    form()->addWidget(note);

    auto* save = make_colored_button(QStringLiteral("💾 保存"), theme::green(), theme::font(11, true), 12, 2);
    save->setObjectName(QStringLiteral("save_button"));
    auto* cancel = make_colored_button(QStringLiteral("取消"), theme::grey(), theme::font(11), 12, 2);
    cancel->setObjectName(QStringLiteral("cancel_button"));
    add_button_row({save, cancel});
    // As high as the fields and buttons are with the fonts in use.
    // At least 700 px wide, wider where the allergen boxes need it.
    fix_size_to_contents(this, std::max(700, sizeHint().width()));

    // The this-> is needed: inside the constructor the plain name save means the local button,
    // which hides the method.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    entries_.front().second->setFocus();
}

void IngredientAddDialog::save() {
    // The eleven columns, then the label columns.
    const QStringList all_typed = texts(entries_);
    // With eleven columns, indexes 0 to 10 go here and mid(11) below takes the label texts from
    // index 11 on.
    const QStringList typed = all_typed.mid(0, COLUMNS().size());
    const QString missing = check_add_required_fields(typed);
    if (!missing.isEmpty()) {
        dialogs().warning(this, QStringLiteral("验证失败"), missing);
        return;
    }
    FieldMap record = build_new_record(typed);
    add_label_fields(&record, all_typed.mid(COLUMNS().size()));
    // Read back from the record, so the messages name the food as it is stored; build_new_record
    // must have set the name column, as the result of find is dereferenced directly.
    const QString name = field_text(*record.find(COLUMNS()[0]));
    const PlausibilityResult check = validate_nutrient_logic(nutrient_data_from_fields(record), name);
    if (!check.ok) {
        dialogs().error(this, QStringLiteral("数据验证失败"), check.message);
        return;
    }
    // Asked after the checks, so that the user is not questioned about a record that would be
    // refused anyway.
    if (!confirm_zero_fill(empty_nutrient_fields(COLUMNS(), typed))) return;
    // A record that could not be written leaves the table again, so that it
    // never reaches the file unseen with a later write; the log records it
    // once it is written.
    QString error;
    if (!repository_->apply(IngredientChange::addition(record, operator_name_), &error)) {
        // This can close the dialog through reject(), so nothing but the return may follow it.
        save_not_written(*repository_, error);
        return;
    }
    // Emitted before the message box, which waits for the user, so that directly connected
    // listeners have already run when it appears.
    emit record_added();
    dialogs().information(this, QStringLiteral("成功"), add_success_text(name));
    accept();
}

}  // namespace heheng
