#pragma once

#include <QLabel>

namespace heheng {

class FormulaDraft;
class IngredientRepository;

// The workbench's line of the formula's allergens, under its lines and next
// to its nutrition table (formula_allergen_summary), in red while a food's
// allergens are not recorded. It follows the formula's lines and the ingredient table.
class FormulaAllergenLabel : public QLabel {
    Q_OBJECT

public:
    FormulaAllergenLabel(const FormulaDraft* draft, const IngredientRepository* ingredients, QWidget* parent);

private:
    void show_allergens();

    const FormulaDraft* draft_;
    const IngredientRepository* ingredients_;
};

}  // namespace heheng
