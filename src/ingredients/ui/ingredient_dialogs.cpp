#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/code_points.h"
#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "formula/formula_draft.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_query.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/modification_log.h"
#include "ingredients/plausibility.h"
#include "ingredients/ui/ingredient_table_model.h"
#include "ingredients/ui/ingredient_tab.h"
#include "library/ui/change_impact_dialog.h"

namespace heheng {

namespace {

// Set during static initialisation, normally before main runs, so theme::green and theme::grey
// must work without a QApplication.
const QString kSaveGreen = theme::green();
const QString kGrey = theme::grey();

// The add and modify dialogs close only through their buttons, the close
// box or a successful save: Escape would throw away what was typed.
class IngredientDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // QDialog's own handler turns Escape into reject(). Accepting the event here also keeps it
    // from travelling on to a parent widget.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

// An editable combo box returns what stands in its edit field, whether typed or picked. Any other
// widget type reads as empty.
QString widget_text(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return QString();
}

// Changing the text emits the widget's change signal, so handlers connected to it run during this
// call.
void set_widget_text(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentText(text);
}

// Keeps the order of `entries`, because the checks that receive these texts match them to columns
// by position.
QStringList widget_texts(const IngredientTab::FieldWidgets& entries) {
    QStringList texts;
    for (const auto& entry : entries) texts << widget_text(entry.second);
    return texts;
}

// The box layout that rows are added to; a parent without one gets a
// vertical one.
QBoxLayout* box_layout(QWidget* parent) {
    if (auto* layout = qobject_cast<QBoxLayout*>(parent->layout())) return layout;
    // QWidget accepts no second layout while one is installed, so a layout of another kind has to
    // go before the vertical one is created.
    if (parent->layout()) delete parent->layout();
    return new QVBoxLayout(parent);
}

// The width of the labels of a column of dialog rows: `chars` characters,
// or the widest of the labels (with a little room before the field) where
// the font makes that wider, so that no label is cut and the fields after
// them stay aligned.
int label_width(const QStringList& labels, int chars) {
    const QFont font = theme::font(10);
    const QFontMetrics metrics(font);
    int width = char_width(font, chars);
    for (const QString& label : labels) width = std::max(width, metrics.horizontalAdvance(label) + 6);
    return width;
}

// A dialog row: a label `label_width` pixels wide and a widget, with 3 px
// above and below and 20 px at the sides.
QHBoxLayout* add_field_row(QWidget* parent, QLabel* label, int label_width) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 3, 20, 3);
    layout->setSpacing(0);
    label->setParent(row);
    label->setFixedWidth(label_width);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(label);
    box_layout(parent)->addWidget(row);
    return layout;
}

// A plain text entry of a dialog row, `chars` characters wide.
QLineEdit* add_entry_row(QWidget* parent, const QString& field_name, QLabel* label, int label_width,
                         int chars, const QString& text) {
    QHBoxLayout* row = add_field_row(parent, label, label_width);
    auto* entry = new QLineEdit(text, parent);
    entry->setObjectName(field_name);
    entry->setAccessibleName(field_name);
    entry->setFont(theme::font(10));
    entry->setFixedWidth(char_width(entry->font(), chars));
    row->addWidget(entry);
    row->addStretch(1);
    return entry;
}

// The operator row at the top of both dialogs.
void add_operator_row(QWidget* parent, const QString& operator_name) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("operator_row"));
    row->setAttribute(Qt::WA_StyledBackground, true);
    // The #operator_row selector limits the colour to this widget; a bare property would pass on
    // to the label and the entry inside it.
    row->setStyleSheet(QStringLiteral("#operator_row { background-color: %1; }").arg(theme::cloud()));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(5);
    layout->addWidget(make_label(QStringLiteral("操作人:"), theme::font(10, true), QString(), row));
    auto* entry = new QLineEdit(operator_name, row);
    entry->setObjectName(QStringLiteral("operator_entry"));
    entry->setAccessibleName(QStringLiteral("操作人"));
    // For display: the save methods take the operator from session_ and do not read this field.
    entry->setReadOnly(true);
    entry->setFont(theme::font(10));
    entry->setStyleSheet(QStringLiteral("QLineEdit { color: #2c3e50; }"));
    entry->setFixedWidth(char_width(entry->font(), 20));
    layout->addWidget(entry);
    layout->addStretch(1);
    box_layout(parent)->addWidget(row);
}

// A centred row of buttons with 20 px above and below and 10 px between them.
void add_button_row(QWidget* parent, const std::vector<QPushButton*>& buttons) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(10);
    layout->addStretch(1);
    for (QPushButton* b : buttons) {
        b->setParent(row);
        // Only a click runs a button: Enter in a field neither saves nor
        // cancels the dialog.
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    box_layout(parent)->addWidget(row);
}

// Sets state and colour together, so that a grey button is a disabled one. Code that changes one
// without the other would mislead the user.
void set_save_enabled(QPushButton* save_btn, bool enabled) {
    save_btn->setEnabled(enabled);
    set_button_background(save_btn, enabled ? kSaveGreen : kGrey);
}

// Asks before nutrient fields left empty are stored as 0; "no" returns to
// the dialog with everything as typed. True when the save goes on.
bool confirm_zero_fill(QDialog* dialog, const QStringList& empty_fields) {
    return empty_fields.isEmpty() ||
           dialogs().question(dialog, QStringLiteral("确认"), zero_fill_question(empty_fields));
}

}  // namespace

QComboBox* IngredientTab::create_combo_field(QWidget* parent, const QString& field_name,
                                             const QString& default_value, int width) {
    const QString label = field_name + QStringLiteral(":");
    QHBoxLayout* row = add_field_row(parent, make_label(label, theme::font(10)), label_width({label}, 15));
    auto* combo = new QComboBox(parent);
    combo->setObjectName(field_name);
    combo->setAccessibleName(field_name);
    combo->setFont(theme::font(10));
    combo->setEditable(true);
    // The user types a value or picks one; nothing is completed or added
    // to the list behind the user's back.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    QStringList choices = get_field_unique_values(repository_->table(), field_name);
    if (choices.isEmpty()) choices << QString();
    combo->addItems(choices);
    combo->setCurrentText(default_value.isEmpty() ? choices.first() : default_value);
    combo->setMinimumWidth(char_width(combo->font(), std::max(width - 5, 1)));
    row->addWidget(combo, 1);
    return combo;
}

void IngredientTab::add_ingredient() {
    IngredientDialog dialog(this);
    dialog.setObjectName(QStringLiteral("add_dialog"));
    dialog.setWindowTitle(QStringLiteral("➕ 添加食材"));
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    add_operator_row(&dialog, session_.user_name());

    FieldWidgets entries;
    auto label_text = [](const QString& column) {
        return column == COLUMNS()[0] ? QStringLiteral("*食物名称:") : column + QStringLiteral(":");
    };
    QStringList labels;
    for (const QString& column : COLUMNS()) labels << label_text(column);
    const int labels_width = label_width(labels, 15);
    for (const QString& column : COLUMNS()) {
        if (CHOICE_FIELDS().contains(column)) {
            entries.emplace_back(column, create_combo_field(&dialog, column));
            continue;
        }
        const bool is_name = column == COLUMNS()[0];
        QLabel* label =
            make_label(label_text(column), theme::font(10), is_name ? theme::red() : theme::navy());
        entries.emplace_back(column, add_entry_row(&dialog, column, label, labels_width, 40, QString()));
    }

    auto* note = make_label(QStringLiteral("* 为必填字段"), theme::font(9), theme::grey(), &dialog);
    note->setAlignment(Qt::AlignHCenter);
    note->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(note);

    auto* save = make_colored_button(QStringLiteral("💾 保存"), kSaveGreen, theme::font(11, true), 12, 2);
    save->setObjectName(QStringLiteral("save_button"));
    auto* cancel = make_colored_button(QStringLiteral("取消"), kGrey, theme::font(11), 12, 2);
    cancel->setObjectName(QStringLiteral("cancel_button"));
    add_button_row(&dialog, {save, cancel});
    // As high as the fields and buttons are with the fonts in use.
    fix_size_to_contents(&dialog, 700);

    connect(save, &QPushButton::clicked, &dialog,
            [this, &dialog, entries] { validate_and_save(&dialog, entries); });
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    entries.front().second->setFocus();
    dialogs().exec(&dialog);
}

bool IngredientTab::validate_and_save(QDialog* dialog, const FieldWidgets& entries) {
    const QStringList texts = widget_texts(entries);
    const QString missing = check_add_required_fields(texts);
    if (!missing.isEmpty()) {
        dialogs().warning(dialog, QStringLiteral("验证失败"), missing);
        return false;
    }
    const FieldMap record = build_new_record(texts);
    const QString name = field_text(*record.find(COLUMNS()[0]));
    const PlausibilityResult check = validate_nutrient_logic(nutrient_data_from_fields(record), name);
    if (!check.ok) {
        dialogs().error(dialog, QStringLiteral("数据验证失败"), check.message);
        return false;
    }
    if (!confirm_zero_fill(dialog, empty_nutrient_fields(COLUMNS(), texts))) return false;
    // A record that could not be written leaves the table again, so that it
    // never reaches the file unseen with a later write.
    QString error;
    if (!repository_->change([&](IngredientTable& table) { append_record(&table, record); }, &error)) {
        dialogs().error(dialog, QStringLiteral("错误"), QStringLiteral("保存失败: ") + error);
        return false;
    }
    update_query_dropdowns();
    heheng::log_modification(log_file_, name, session_.user_name(),
                             std::vector<Field>(COLUMNS().size(), Field(QString())), record);
    dialogs().information(dialog, QStringLiteral("成功"), add_success_text(name));
    dialog->accept();
    return true;
}

void IngredientTab::modify_ingredient() {
    const QModelIndexList selected = ingredient_tree_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请选择要修改的食材"));
        return;
    }
    if (selected.size() > 1) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("只能修改一个食材"));
        return;
    }
    // The row's eleven texts as the view shows them (missing as "nan").
    const int source_row = ingredient_model_->source_row(selected.first().row());
    QStringList current_values;
    for (int c = 0; c < COLUMNS().size(); ++c) current_values << ingredient_model_->cell_text(source_row, c);
    const QStringList initial_values = current_values.mid(1);

    IngredientDialog dialog(this);
    dialog.setObjectName(QStringLiteral("modify_dialog"));
    dialog.setWindowTitle(QStringLiteral("✏️ 修改食材信息"));
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    add_operator_row(&dialog, session_.user_name());

    auto* name_label =
        make_label(QStringLiteral("食物名称（不可修改）:"), theme::font(10, true), QString(), &dialog);
    name_label->setContentsMargins(20, 10, 20, 5);
    layout->addWidget(name_label);
    auto* name_holder = new QWidget(&dialog);
    auto* name_row = new QHBoxLayout(name_holder);
    name_row->setContentsMargins(20, 0, 20, 0);
    auto* name_entry = new QLineEdit(current_values.first(), name_holder);
    name_entry->setObjectName(QStringLiteral("name_entry"));
    name_entry->setAccessibleName(QStringLiteral("食物名称（不可修改）"));
    name_entry->setReadOnly(true);
    name_entry->setFont(theme::font(10));
    name_entry->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ecf0f1; }"));
    name_entry->setFixedWidth(char_width(name_entry->font(), 50));
    name_row->addWidget(name_entry);
    name_row->addStretch(1);
    layout->addWidget(name_holder);

    FieldWidgets entries;
    QStringList nutrient_labels;
    for (const QString& field : MODIFY_FIELDS())
        if (!CHOICE_FIELDS().contains(field)) nutrient_labels << field + QStringLiteral(":");
    const int nutrient_label_width = label_width(nutrient_labels, 12);
    for (qsizetype i = 0; i < MODIFY_FIELDS().size(); ++i) {
        const QString& field = MODIFY_FIELDS()[i];
        const QString& value = initial_values[i];
        if (CHOICE_FIELDS().contains(field)) {
            entries.emplace_back(field, create_combo_field(&dialog, field, value));
        } else {
            entries.emplace_back(
                field, add_entry_row(&dialog, field, make_label(field + QStringLiteral(":"), theme::font(10)),
                                     nutrient_label_width, 40, value));
        }
    }

    auto* save = make_colored_button(QStringLiteral("💾 保存"), kGrey, theme::font(10, true), 15, 2);
    save->setObjectName(QStringLiteral("save_button"));
    save->setEnabled(false);
    auto* reset = make_colored_button(QStringLiteral("🔄 重置"), kGrey, theme::font(10), 15, 2);
    reset->setObjectName(QStringLiteral("reset_button"));
    auto* cancel = make_colored_button(QStringLiteral("❌ 取消"), theme::red(), theme::font(10), 15, 2);
    cancel->setObjectName(QStringLiteral("cancel_button"));
    add_button_row(&dialog, {save, reset, cancel});
    fix_size_to_contents(&dialog, 700);

    // Change detection: the save button is enabled while any field differs
    // from its initial text (both trimmed).
    auto check_changes = [entries, initial_values, save] {
        set_save_enabled(save, has_changes(widget_texts(entries), initial_values));
    };
    for (const auto& entry : entries) {
        if (auto* e = qobject_cast<QLineEdit*>(entry.second))
            connect(e, &QLineEdit::textChanged, &dialog, check_changes);
        if (auto* c = qobject_cast<QComboBox*>(entry.second))
            connect(c, &QComboBox::currentTextChanged, &dialog, check_changes);
    }
    connect(save, &QPushButton::clicked, &dialog, [this, &dialog, current_values, entries] {
        save_modification(&dialog, current_values, entries);
    });
    connect(reset, &QPushButton::clicked, &dialog,
            [this, entries, initial_values, save] { reset_modify_form(entries, initial_values, save); });
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    entries.front().second->setFocus();
    dialogs().exec(&dialog);
}

void IngredientTab::reset_modify_form(const FieldWidgets& entries, const QStringList& initial_values,
                                      QPushButton* save_btn) {
    // Each text that really changes fires check_changes. With two edited fields the button stays
    // enabled after the first is restored and goes off after the second.
    for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(initial_values.size()); ++i)
        set_widget_text(entries[i].second, initial_values[static_cast<qsizetype>(i)]);
    // Setting a text that is already there emits no signal, so the button state is set here
    // without depending on one.
    set_save_enabled(save_btn, false);
}

bool IngredientTab::save_modification(QDialog* dialog, const QStringList& current_values,
                                      const FieldWidgets& entries) {
    const QString name = current_values.first();
    const QStringList texts = widget_texts(entries);
    const ModifyCheck check = check_modify_fields(texts, name);
    if (check.kind == ModifyCheck::Kind::Warning) {
        dialogs().warning(dialog, check.title, check.text);
        return false;
    }
    if (check.kind == ModifyCheck::Kind::Error) {
        dialogs().error(dialog, check.title, check.text);
        return false;
    }
    const PlausibilityResult plausible =
        validate_nutrient_logic(nutrient_data_from_fields(check.new_values), name);
    if (!plausible.ok) {
        dialogs().error(dialog, QStringLiteral("数据验证失败"), plausible.message);
        return false;
    }
    if (!confirm_zero_fill(dialog, empty_nutrient_fields(MODIFY_FIELDS(), texts))) return false;
    // Before anything is written: which labels the change alters. Cancel
    // leaves the dialog open with the typed values.
    const std::vector<FormulaImpact> impacts = ingredient_change_impact(name, check.new_values);
    if (!impacts.empty()) {
        ChangeImpactDialog impact_dialog(name, impacts, dialog);
        if (dialogs().exec(&impact_dialog) != QDialog::Accepted) return false;
    }
    // The log records what reached the file: the change is logged after the
    // write, and a failed write takes it out of the table again.
    QString error;
    if (!repository_->change(
            [&](IngredientTable& table) { apply_modification(&table, name, check.new_values); }, &error)) {
        dialogs().error(dialog, QStringLiteral("错误"), QStringLiteral("保存失败: ") + error);
        return false;
    }
    std::vector<Field> old_values;
    for (const QString& v : current_values) old_values.emplace_back(v);
    heheng::log_modification(log_file_, name, session_.user_name(), old_values, check.new_values,
                             impacts.empty() ? QStringList() : QStringList{changed_label_log_line(impacts)});
    emit ingredient_modified(name);
    dialogs().information(dialog, QStringLiteral("成功"), QStringLiteral("✅ 食材信息已成功修改!"));
    dialog->accept();
    return true;
}

// Works out the effect of a modification without touching the repository: the new values are
// applied to a one-row scratch table, and the copy taken from it is compared against the saved
// formulas and the draft.
std::vector<FormulaImpact> IngredientTab::ingredient_change_impact(const QString& food_name,
                                                                   const FieldMap& new_values) const {
    const IngredientTable& ingredients = repository_->table();
    // A negative row means that the food is not in the table. The empty result then makes
    // save_modification skip the confirmation.
    const long row = ingredients.find_first(food_name);
    if (row < 0) return {};
    // The copy that every line of the food takes after the save: the first
    // record of that name with the new values, in the text form of a copy.
    IngredientTable changed = IngredientTable::empty_with_columns();
    // Takes over the live table's columns before the row is appended, so that the record's values
    // find the same columns as in the original.
    changed.columns = ingredients.columns;
    changed.append(ingredients.record(static_cast<size_t>(row)));
    // Uses the same function as the real save, so preview and saved record follow the same rules
    // for the new values.
    apply_modification(&changed, food_name, new_values);
    const FieldMap new_copy = changed.columns_text_copy(0);
    // Holds a pointer to the draft's own lines, not a copy of them, so it must not be kept beyond
    // this call.
    const EditedFormula edited{edited_formula_label(draft_->name()), &draft_->lines(),
                               draft_->input_total_text(), draft_->output_weight_text()};
    // The lookup is built from the table as it stands before the save; the new values reach the
    // comparison through new_copy alone.
    return heheng::ingredient_change_impact(*formulas_, &edited, food_name, new_copy,
                                            first_row_lookup(ingredients));
}

}  // namespace heheng
