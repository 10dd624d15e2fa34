#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace heheng {

class IngredientRepository;
struct IngredientTable;

// The frame of the add and modify dialogs: a modal dialog with the operator
// row at its top, and the rows that both forms are built of. It closes only
// through its buttons, the close box or a successful save: Escape would
// throw away what was typed.
class IngredientDialog : public QDialog {
    Q_OBJECT

public:
    // The input widgets of the form, by field name (a QLineEdit, an
    // editable QComboBox or an AllergenChooser each).
    using FieldWidgets = std::vector<std::pair<QString, QWidget*>>;

protected:
    // `table` offers the values of the choice fields.
    IngredientDialog(const IngredientTable* table, const QString& operator_name, const QString& object_name,
                     const QString& title, QWidget* parent);

    void keyPressEvent(QKeyEvent* event) override;
    // After a save that `repository` did not write: 采用对方的版本 closes the
    // dialog (the other copy's version stands), 取消 keeps it open as typed,
    // and any other refusal shows "保存失败: {error}".
    void save_not_written(const IngredientRepository& repository, const QString& error);

    QVBoxLayout* form() const { return layout_; }
    // A labelled editable dropdown for a choice field, offering the field's
    // values in the table; it shows `value`, or the first of them.
    QComboBox* add_choice_row(const QString& field_name, const QString& value = QString());
    // A text entry 40 characters wide after a label `label_width` pixels wide.
    QLineEdit* add_entry_row(const QString& field_name, QLabel* label, int label_width, const QString& text);
    // The label columns after a label `label_width` pixels wide: the two
    // allergen fields as AllergenChoosers and 配料组成 as a text entry, with
    // the fields' texts (empty: not recorded).
    void add_label_rows(FieldWidgets* entries, int label_width, const QStringList& texts);
    // A centred row of buttons; only a click runs them.
    void add_button_row(const std::vector<QPushButton*>& buttons);

    // The width of a column of labels: `chars` characters, or the widest
    // label (with a little room before the field) where the font makes that
    // wider, so that no label is cut and the fields after them stay aligned.
    static int label_width(const QStringList& labels, int chars);
    static QStringList texts(const FieldWidgets& entries);
    // Asks before nutrient fields left empty are stored as 0; "no" returns
    // to the dialog with everything as typed. True when the save goes on.
    bool confirm_zero_fill(const QStringList& empty_fields);

private:
    // A row of the form: the label, then what the caller adds.
    QHBoxLayout* add_field_row(QLabel* label, int label_width);
    void add_operator_row(const QString& operator_name);

    const IngredientTable* table_;
    QVBoxLayout* layout_ = nullptr;
};

}  // namespace heheng
