#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "ingredients/ingredient_table.h"
#include "ingredients/ui/ingredient_dialog.h"
#include "library/change_impact.h"

class QPushButton;

namespace heheng {

class IngredientRepository;

// "✏️ 修改食材信息" for one row: its name (not editable), its ten other
// fields and its label fields. "💾 保存" is enabled while a field differs from the row; it checks
// the fields and the nutrient values, lets `check_labels` tell (and ask
// about) the labels that the change alters, writes the change to every
// record of the name and logs it. A refused, cancelled or failed save keeps
// the dialog open as typed.
class IngredientModifyDialog : public IngredientDialog {
    Q_OBJECT

public:
    // Before anything is written: the labels that giving `food_name` the new
    // values changes, asked about over `dialog` when there are any; nullopt
    // when the user cancelled.
    using LabelCheck = std::function<std::optional<std::vector<FormulaImpact>>(
        QWidget* dialog, const QString& food_name, const FieldMap& new_values)>;

    // `row_texts`: the row's texts in LOGGED_COLUMNS order: the eleven as
    // the view shows them, then the label fields as stored (missing as
    // "nan").
    IngredientModifyDialog(IngredientRepository* repository, const QString& operator_name,
                           QStringList row_texts, LabelCheck check_labels, QWidget* parent);

signals:
    // The modification of the food was written and logged.
    void ingredient_modified(const QString& food_name);

private:
    void add_name_rows(const QString& name);
    void reset_form();
    void set_save_enabled(bool enabled);
    void save();

    IngredientRepository* repository_;
    QString operator_name_;
    QStringList row_texts_;
    // The editable fields of the row: the ten, then the label fields (not
    // recorded as the empty text).
    QStringList initial_values_;
    // The food's records as the dialog was opened on them.
    IngredientTable seen_;
    LabelCheck check_labels_;
    FieldWidgets entries_;
    QPushButton* save_button_ = nullptr;
};

}  // namespace heheng
