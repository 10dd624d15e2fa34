#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "formula/nutrients.h"
#include "ingredients/ingredient_table.h"
#include "library/change_impact.h"
#include "library/semi_finished.h"

class QWidget;

namespace heheng {

class FormulaDraft;
class FormulaLibrary;
class IngredientRepository;

// The commands of semi-finished products: making the saved formula being
// edited into a food of the ingredient table ("🧩 设为半成品"), keeping such
// foods up to date when their formula is saved again or a food they use
// changes, and asking what becomes of them when their formula is renamed or
// deleted. Every food is written through the repository like any change.
class SemiFinishedCommands : public QObject {
    Q_OBJECT

public:
    SemiFinishedCommands(IngredientRepository* ingredients, FormulaLibrary* library, FormulaDraft* draft,
                         QString user, QWidget* window);

    // Gives the lines of a food in the stored formulas and the formula being
    // edited its new values; answers the formulas it changed.
    using Refresh = std::function<QStringList(const QString& food_name)>;
    void set_refresh(Refresh refresh) { refresh_ = std::move(refresh); }
    // Shows the labels that a food's change alters and asks whether to go
    // on; without one, nothing is asked.
    using Confirmation = std::function<bool(QWidget* parent, const QString& food_name,
                                            const std::vector<FormulaImpact>& impacts)>;
    void set_confirmation(Confirmation confirm) { confirm_ = std::move(confirm); }

    // "🧩 设为半成品": asks for the food's name (the formula's by default) and
    // writes the food, and the foods above it when it existed.
    void set_as_semi_finished();
    // False, after showing why, when the formula `name` with these lines
    // would use itself.
    bool check_self_use(const QString& name, const std::vector<FormulaLine>& lines);
    // After the formula `name` was saved: its semi-finished foods and those
    // above them are updated, with a notice.
    void formula_saved(const QString& name);
    // After a modified food was written and the formulas using it took it:
    // the semi-finished foods above it are updated; the formulas that this
    // changed are added to *updated, which then names each formula once.
    void follow_ingredient_change(const QString& food_name, QStringList* updated);
    // Adds to the impact report of a modification of `food_name` (to
    // `new_values`) the formulas that the update chain then changes.
    void add_chain_to_impacts(std::vector<FormulaImpact>* impacts, const QString& food_name,
                              const FieldMap& new_values) const;

    // What becomes of the semi-finished foods of formulas that are renamed
    // or deleted.
    struct FoodFate {
        enum class Kind { Plain, Follow, Delete };
        Kind kind = Kind::Plain;
        std::vector<SemiFinishedStep> foods;
        QString new_formula;  // Follow: the formula's new name
    };
    // Asked before the rename of `old_name` to `new_name`: nullopt stops
    // the rename (cancelled, or refused with its message); no foods when the
    // formula has none.
    std::optional<FoodFate> ask_before_rename(QWidget* parent, const QString& old_name,
                                              const QString& new_name);
    std::optional<FoodFate> ask_before_delete(QWidget* parent, const QStringList& names);
    // Once the formulas' change was written: writes the foods' fate.
    void apply_fate(const FoodFate& fate);

signals:
    // A semi-finished food was added to the table.
    void food_added();

private:
    FormulaSettings settings() const;
    // Writes the foods `first` and the chain above `changed`; the names of
    // the formulas refreshed, or nullopt after showing a failed write.
    std::optional<QStringList> update(const std::vector<SemiFinishedStep>& first, const QStringList& changed);
    // The usage lines of foods in the stored formulas and the formula being
    // edited.
    QStringList usage_lines(const QStringList& foods) const;

    IngredientRepository* ingredients_;
    FormulaLibrary* library_;
    FormulaDraft* draft_;
    QString user_;
    QWidget* window_;
    Refresh refresh_;
    Confirmation confirm_;
};

}  // namespace heheng
