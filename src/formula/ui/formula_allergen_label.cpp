/*
 * Keeps the formula's allergen line current: the constructor and three signals, one from the draft
 * and two from the ingredient table, lead to the same refresh. It reads the lines and the table
 * afresh and keeps no result, so the order of the signals does not matter.
 */
#include "formula/ui/formula_allergen_label.h"

#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "formula/formula_allergens.h"
#include "formula/formula_draft.h"
#include "ingredients/ingredient_repository.h"

namespace heheng {

FormulaAllergenLabel::FormulaAllergenLabel(const FormulaDraft* draft, const IngredientRepository* ingredients,
                                           QWidget* parent)
    : QLabel(parent), draft_(draft), ingredients_(ingredients) {
    setObjectName(QStringLiteral("formula_allergens"));
    setAccessibleName(QStringLiteral("致敏物质"));
    setFont(theme::font(9));
    setWordWrap(true);
    setContentsMargins(5, 3, 5, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(draft_, &FormulaDraft::nutrition_changed, this, [this] { show_allergens(); });
    connect(ingredients_, &IngredientRepository::records_changed, this, [this] { show_allergens(); });
    connect(ingredients_, &IngredientRepository::table_replaced, this, [this] { show_allergens(); });
    show_allergens();
}

void FormulaAllergenLabel::show_allergens() {
    const FormulaAllergens allergens = formula_allergens(draft_->lines(), ingredients_->table());
    // An empty formula gives an empty text, which clears the screen reader's description too.
    const QString text = draft_->lines().empty() ? QString() : formula_allergen_summary(allergens);
    setText(text);
    setAccessibleDescription(text);
    // The colour comes from the same result as the text, so the two cannot disagree.
    set_text_colour(this, allergens.unrecorded.isEmpty() ? theme::navy() : theme::red());
}

}  // namespace heheng
