#pragma once

#include <QString>

#include "ingredients/ui/ingredient_dialog.h"

namespace heheng {

class IngredientRepository;

// "➕ 添加食材": the eleven fields of a new record (the choice fields as
// editable dropdowns). "💾 保存" checks the fields and the nutrient values,
// appends the record and writes the table, logs the new record and closes;
// a refused or failed save keeps the dialog open as typed.
class IngredientAddDialog : public IngredientDialog {
    Q_OBJECT

public:
    IngredientAddDialog(IngredientRepository* repository, const QString& operator_name, QWidget* parent);

signals:
    // The record was added and the table written.
    void record_added();

private:
    void save();

    IngredientRepository* repository_;
    QString operator_name_;
    FieldWidgets entries_;
};

}  // namespace heheng
