#include "ingredients/ui/ingredient_modify_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_merge.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/plausibility.h"
#include "ingredients/ui/allergen_chooser.h"

namespace heheng {

IngredientModifyDialog::IngredientModifyDialog(IngredientRepository* repository, const QString& operator_name,
                                               QStringList row_texts, LabelCheck check_labels,
                                               QWidget* parent)
    : IngredientDialog(&repository->table(), operator_name, QStringLiteral("modify_dialog"),
                       QStringLiteral("✏️ 修改食材信息"), parent),
      repository_(repository),
      operator_name_(operator_name),
      row_texts_(std::move(row_texts)),
      initial_values_(row_texts_.mid(1)),
      seen_(food_records(repository->table(), {row_texts_.first()})),
      check_labels_(std::move(check_labels)) {
    // The choosers and the entry of the label columns start from what the
    // food records; not recorded ("nan", blank) is the empty text.
    for (qsizetype i = MODIFY_FIELDS().size(); i < initial_values_.size(); ++i)
        if (initial_values_[i] == QStringLiteral("nan") || !is_recorded(initial_values_[i]))
            initial_values_[i].clear();
    add_name_rows(row_texts_.first());
    QStringList nutrient_labels;
    for (const QString& field : MODIFY_FIELDS() + LABEL_COLUMNS())
        if (!CHOICE_FIELDS().contains(field)) nutrient_labels << field + QStringLiteral(":");
    const int nutrient_label_width = label_width(nutrient_labels, 12);
    for (qsizetype i = 0; i < MODIFY_FIELDS().size(); ++i) {
        const QString& field = MODIFY_FIELDS()[i];
        const QString& value = initial_values_[i];
        if (CHOICE_FIELDS().contains(field))
            entries_.emplace_back(field, add_choice_row(field, value));
        else
            entries_.emplace_back(
                field, add_entry_row(field, make_label(field + QStringLiteral(":"), theme::font(10)),
                                     nutrient_label_width, value));
    }
    add_label_rows(&entries_, nutrient_label_width, initial_values_.mid(MODIFY_FIELDS().size()));
    // A field that the boxes cannot show (a word that is no category) starts
    // as what they show, so that it counts as changed only once a box is
    // ticked.
    for (size_t i = static_cast<size_t>(MODIFY_FIELDS().size()); i < entries_.size(); ++i)
        if (auto* a = qobject_cast<AllergenChooser*>(entries_[i].second))
            initial_values_[static_cast<qsizetype>(i)] = a->text();

    save_button_ = make_colored_button(QStringLiteral("💾 保存"), theme::grey(), theme::font(10, true), 15, 2);
    save_button_->setObjectName(QStringLiteral("save_button"));
    save_button_->setEnabled(false);
    auto* reset = make_colored_button(QStringLiteral("🔄 重置"), theme::grey(), theme::font(10), 15, 2);
    reset->setObjectName(QStringLiteral("reset_button"));
    auto* cancel = make_colored_button(QStringLiteral("❌ 取消"), theme::red(), theme::font(10), 15, 2);
    cancel->setObjectName(QStringLiteral("cancel_button"));
    add_button_row({save_button_, reset, cancel});
    // At least 700 px wide, wider where the allergen boxes need it.
    fix_size_to_contents(this, std::max(700, sizeHint().width()));

    // Change detection: the save button is enabled while any field differs
    // from its initial text (both trimmed).
    auto check_changes = [this] { set_save_enabled(has_changes(texts(entries_), initial_values_)); };
    for (const auto& entry : entries_) {
        if (auto* e = qobject_cast<QLineEdit*>(entry.second))
            connect(e, &QLineEdit::textChanged, this, check_changes);
        if (auto* c = qobject_cast<QComboBox*>(entry.second))
            connect(c, &QComboBox::currentTextChanged, this, check_changes);
        if (auto* a = qobject_cast<AllergenChooser*>(entry.second))
            connect(a, &AllergenChooser::changed, this, check_changes);
    }
    connect(save_button_, &QPushButton::clicked, this, [this] { save(); });
    connect(reset, &QPushButton::clicked, this, [this] { reset_form(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    entries_.front().second->setFocus();
}

// The name, which a modification cannot change: a heading and a read-only entry.
void IngredientModifyDialog::add_name_rows(const QString& name) {
    auto* name_label =
        make_label(QStringLiteral("食物名称（不可修改）:"), theme::font(10, true), QString(), this);
    name_label->setContentsMargins(20, 10, 20, 5);
    form()->addWidget(name_label);
    auto* name_holder = new QWidget(this);
    auto* name_row = new QHBoxLayout(name_holder);
    name_row->setContentsMargins(20, 0, 20, 0);
    auto* name_entry = new QLineEdit(name, name_holder);
    name_entry->setObjectName(QStringLiteral("name_entry"));
    name_entry->setAccessibleName(QStringLiteral("食物名称（不可修改）"));
    name_entry->setReadOnly(true);
    name_entry->setFont(theme::font(10));
    name_entry->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ecf0f1; }"));
    name_entry->setFixedWidth(char_width(name_entry->font(), 50));
    name_row->addWidget(name_entry);
    name_row->addStretch(1);
    form()->addWidget(name_holder);
}

void IngredientModifyDialog::set_save_enabled(bool enabled) {
    save_button_->setEnabled(enabled);
    set_button_background(save_button_, enabled ? theme::green() : theme::grey());
}

void IngredientModifyDialog::reset_form() {
    for (size_t i = 0; i < entries_.size() && i < static_cast<size_t>(initial_values_.size()); ++i) {
        QWidget* w = entries_[i].second;
        const QString& text = initial_values_[static_cast<qsizetype>(i)];
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
        if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentText(text);
        if (auto* a = qobject_cast<AllergenChooser*>(w)) a->set_text(text);
    }
    set_save_enabled(false);
}

void IngredientModifyDialog::save() {
    const QString name = row_texts_.first();
    const QStringList all_typed = texts(entries_);
    const QStringList typed = all_typed.mid(0, MODIFY_FIELDS().size());
    ModifyCheck check = check_modify_fields(typed, name);
    if (check.kind == ModifyCheck::Kind::Warning) {
        dialogs().warning(this, check.title, check.text);
        return;
    }
    if (check.kind == ModifyCheck::Kind::Error) {
        dialogs().error(this, check.title, check.text);
        return;
    }
    // Only the label fields that were changed are set: a field that the
    // choosers cannot show (a word that is no category) stays as it is.
    QStringList label_texts = all_typed.mid(MODIFY_FIELDS().size());
    FieldMap label_values;
    add_label_fields(&label_values, label_texts);
    for (qsizetype i = 0; i < LABEL_COLUMNS().size(); ++i)
        if (trimmed_text(label_texts[i]) != initial_values_[MODIFY_FIELDS().size() + i])
            check.new_values.set(LABEL_COLUMNS()[i], *label_values.find(LABEL_COLUMNS()[i]));
    const PlausibilityResult plausible =
        validate_nutrient_logic(nutrient_data_from_fields(check.new_values), name);
    if (!plausible.ok) {
        dialogs().error(this, QStringLiteral("数据验证失败"), plausible.message);
        return;
    }
    if (!confirm_zero_fill(empty_nutrient_fields(MODIFY_FIELDS(), typed))) return;
    // Before anything is written: which labels the change alters. Cancel
    // leaves the dialog open with the typed values.
    const std::optional<std::vector<FormulaImpact>> impacts = check_labels_(this, name, check.new_values);
    if (!impacts) return;
    // The log records what reached the file: the change is logged after the
    // write, and a failed write takes it out of the table again.
    std::vector<Field> old_values;
    for (const QString& v : row_texts_) old_values.emplace_back(v);
    QString error;
    // The change meets the food as the dialog was opened on it: another
    // copy's change that the table took in meanwhile is asked about.
    IngredientChange change = IngredientChange::modification(
        name, old_values, check.new_values, operator_name_,
        impacts->empty() ? QStringList() : QStringList{changed_label_log_line(*impacts)});
    if (!repository_->apply(change.seen_as(seen_), &error)) {
        save_not_written(*repository_, error);
        return;
    }
    emit ingredient_modified(name);
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("✅ 食材信息已成功修改!"));
    accept();
}

}  // namespace heheng
