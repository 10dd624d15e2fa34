/*
 * Provides the window frame and the row builders from which the forms for an ingredient record are
 * put together. The constructor creates one vertical layout and puts the operator row into it;
 * each row builder appends to that layout, so the order of the calls is the order on screen. The
 * input widgets are kept as pairs of field name and widget, and texts() reads them back in the
 * same order. After a failed save, save_not_written decides whether the dialog closes, stays open
 * silently or shows an error.
 */
#include "ingredients/ui/ingredient_dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_query.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ui/allergen_chooser.h"

namespace heheng {

// Only the pointer to the table is kept, so the table must still exist whenever a choice row is
// added.
IngredientDialog::IngredientDialog(const IngredientTable* table, const QString& operator_name,
                                   const QString& object_name, const QString& title, QWidget* parent)
    : QDialog(parent), table_(table) {
    setObjectName(object_name);
    setWindowTitle(title);
    setModal(true);
    // Must exist before add_operator_row, which appends to it. Its margins and spacing are zero
    // because the rows bring their own.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    add_operator_row(operator_name);
}

void IngredientDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event without acting on it keeps the key from QDialog, which would reject
        // the dialog, and from the parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int IngredientDialog::label_width(const QStringList& labels, int chars) {
    // Has to be the font that the row labels are made with, or the measured widths would not fit
    // them.
    const QFont font = theme::font(10);
    const QFontMetrics metrics(font);
    int width = char_width(font, chars);
    // If the characters come to 105 px, a label of 90 px leaves the width at 105, as 96 is less,
    // while one of 110 px raises it to 116.
    for (const QString& label : labels) width = std::max(width, metrics.horizontalAdvance(label) + 6);
    return width;
}

// The casts give null for a widget of another class, so the first that succeeds picks the way to
// read it. An unknown widget yields an empty text instead of being skipped, which keeps each text
// at the index of its entry.
QStringList IngredientDialog::texts(const FieldWidgets& entries) {
    QStringList out;
    for (const auto& entry : entries) {
        if (auto* e = qobject_cast<const QLineEdit*>(entry.second))
            out << e->text();
        else if (auto* c = qobject_cast<const QComboBox*>(entry.second))
            out << c->currentText();
        else if (auto* a = qobject_cast<const AllergenChooser*>(entry.second))
            out << a->text();
        else
            out << QString();
    }
    return out;
}

bool IngredientDialog::confirm_zero_fill(const QStringList& empty_fields) {
    // With no empty fields the left side is already true and no question appears.
    return empty_fields.isEmpty() ||
           dialogs().question(this, QStringLiteral("确认"), zero_fill_question(empty_fields));
}

// A row: the label `label_width` pixels wide and what follows it, with 3 px
// above and below and 20 px at the sides.
QHBoxLayout* IngredientDialog::add_field_row(QLabel* label, int label_width) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 3, 20, 3);
    layout->setSpacing(0);
    label->setParent(row);
    label->setFixedWidth(label_width);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(label);
    layout_->addWidget(row);
    // The inner layout is returned so that the caller can place the field to the right of the
    // label.
    return layout;
}

QLineEdit* IngredientDialog::add_entry_row(const QString& field_name, QLabel* label, int label_width,
                                           const QString& text) {
    QHBoxLayout* row = add_field_row(label, label_width);
    // The dialog is only the first parent; adding the entry to the row's layout hands it over to
    // the row widget.
    auto* entry = new QLineEdit(text, this);
    entry->setObjectName(field_name);
    entry->setAccessibleName(field_name);
    entry->setFont(theme::font(10));
    entry->setFixedWidth(char_width(entry->font(), 40));
    row->addWidget(entry);
    // The stretch takes up the spare width, so the entry of fixed width stays next to its label.
    row->addStretch(1);
    return entry;
}

QComboBox* IngredientDialog::add_choice_row(const QString& field_name, const QString& value) {
    const QString label = field_name + QStringLiteral(":");
    // The width is worked out from this label alone, independently of the width used for the text
    // entries.
    QHBoxLayout* row = add_field_row(make_label(label, theme::font(10)), label_width({label}, 15));
    auto* combo = new QComboBox(this);
    combo->setObjectName(field_name);
    combo->setAccessibleName(field_name);
    combo->setFont(theme::font(10));
    combo->setEditable(true);
    // The user types a value or picks one; nothing is completed or added
    // to the list behind the user's back.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    QStringList choices = get_field_unique_values(*table_, field_name);
    // A table without values for the field still gives one blank choice, which keeps
    // choices.first() below valid.
    if (choices.isEmpty()) choices << QString();
    combo->addItems(choices);
    // The value need not be in the list: an editable combo box shows it as typed text.
    combo->setCurrentText(value.isEmpty() ? choices.first() : value);
    combo->setMinimumWidth(char_width(combo->font(), 35));
    row->addWidget(combo, 1);
    return combo;
}

void IngredientDialog::add_label_rows(FieldWidgets* entries, int label_width, const QStringList& texts) {
    for (qsizetype i = 0; i < LABEL_COLUMNS().size(); ++i) {
        const QString& column = LABEL_COLUMNS()[i];
        // The list may be shorter than the label columns, or empty as for a new record; the fields
        // beyond its end start blank.
        const QString text = i < texts.size() ? texts[i] : QString();
        QLabel* label = make_label(column + QStringLiteral(":"), theme::font(10));
        // This column is free text and gets a plain entry, while the other label columns get a
        // chooser. Both kinds are appended to entries in the order of LABEL_COLUMNS(), on which
        // callers that split the texts by position depend.
        if (column == COMPOSITION_COLUMN()) {
            QLineEdit* entry = add_entry_row(column, label, label_width, text);
            entry->setPlaceholderText(QStringLiteral("复合配料的原始配料，用“、”分隔"));
            entries->emplace_back(column, entry);
            continue;
        }
        QHBoxLayout* row = add_field_row(label, label_width);
        auto* chooser = new AllergenChooser(column, this);
        chooser->set_text(text);
        row->addWidget(chooser, 1);
        entries->emplace_back(column, chooser);
    }
}

// 20 px above and below, 10 px between the buttons.
void IngredientDialog::add_button_row(const std::vector<QPushButton*>& buttons) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(10);
    // Equal stretches here and after the last button keep the group centred at any dialog width.
    layout->addStretch(1);
    for (QPushButton* b : buttons) {
        b->setParent(row);
        // Only a click runs a button: Enter in a field neither saves nor
        // cancels the dialog.
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    layout_->addWidget(row);
}

// The operator of the save, shown and not editable.
void IngredientDialog::add_operator_row(const QString& operator_name) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("operator_row"));
    // Makes the plain QWidget paint the background that its style sheet sets.
    row->setAttribute(Qt::WA_StyledBackground, true);
    // The selector matches the object name set above, so the colour applies to the row itself and
    // not to the label and entry inside it; the two names must stay the same.
    row->setStyleSheet(QStringLiteral("#operator_row { background-color: %1; }").arg(theme::cloud()));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(5);
    layout->addWidget(make_label(QStringLiteral("操作人:"), theme::font(10, true), QString(), row));
    auto* entry = new QLineEdit(operator_name, row);
    entry->setObjectName(QStringLiteral("operator_entry"));
    entry->setAccessibleName(QStringLiteral("操作人"));
    entry->setReadOnly(true);
    entry->setFont(theme::font(10));
    entry->setStyleSheet(QStringLiteral("QLineEdit { color: #2c3e50; }"));
    entry->setFixedWidth(char_width(entry->font(), 20));
    layout->addWidget(entry);
    layout->addStretch(1);
    layout_->addWidget(row);
}

// Belongs directly after the failed write, because it asks the repository how the conflict was
// answered. Taking the other version ends in reject(), since nothing typed here was saved. A user
// who declined gets no error box, as stopping was their own choice; the error text is shown for
// the remaining failures.
void IngredientDialog::save_not_written(const IngredientRepository& repository, const QString& error) {
    if (repository.conflict_answer() == ConflictAnswer::TakeTheirs)
        reject();
    else if (!repository.declined_at_conflict())
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("保存失败: ") + error);
}

}  // namespace heheng
