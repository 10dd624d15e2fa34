#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "formula/label_edition.h"
#include "formula/label_layout.h"

namespace heheng {

// An ingredient statement that the preparer edited and chose to keep: the
// edited text, and the statement the program made when it was edited. The
// text is used only while the program still makes that same statement, so
// that an edit never outlives a change of the formula's foods, amounts or
// marks.
struct EditedStatement {
    QString text;
    QString generated;

    friend bool operator==(const EditedStatement& a, const EditedStatement& b) {
        return a.text == b.text && a.generated == b.generated;
    }
};

// The columns of the nutrition table: per 100 g (or 100 mL) alone, that and
// per serving side by side, or per serving alone.
enum class LabelColumns { Per100, Both, Serving };

// What the preparer chose for a formula's label (label_settings.json, one
// entry per stored formula).
struct LabelSettings {
    LabelFormat format = LabelFormat::Vertical;
    // The table's width in millimetres; none: the format's default width.
    std::optional<double> width_mm;
    // The area of the package's largest surface in cm²; none: not given.
    std::optional<double> surface_cm2;
    // Foods marked "加工中挥发，不标示": they evaporate during processing and
    // the statement leaves them out.
    QStringList volatile_foods;
    // Compound foods whose own ingredients the statement leaves out (allowed
    // only below 25 % of the food; see build_ingredient_statement).
    QStringList bracket_omitted_foods;
    // Whether the statement sets the foods that contain an allergen in bold.
    bool bold_allergen_foods = false;
    std::optional<EditedStatement> edited_statement;
    // The edition of the standard the label follows.
    Edition edition = Edition::Gb2025;
    // A liquid is labelled per 100 mL; its density in g/mL.
    bool liquid = false;
    double density = 1.0;
    // The serving size in g, or in mL for a liquid; none: not given.
    std::optional<double> serving_size;
    bool serving_ml = false;
    LabelColumns columns = LabelColumns::Per100;
    // The claims printed under the table, as worded ("低脂肪", "脂肪减少30%").
    QStringList ticked_claims;
    // The stored formula that comparison claims compare with; empty: none.
    QString reference_formula;

    // The width of the table: width_mm, or the format's default.
    double table_width_mm() const { return width_mm.value_or(default_label_width_mm(format)); }

    friend bool operator==(const LabelSettings& a, const LabelSettings& b) {
        return a.format == b.format && a.width_mm == b.width_mm && a.surface_cm2 == b.surface_cm2 &&
               a.volatile_foods == b.volatile_foods && a.bracket_omitted_foods == b.bracket_omitted_foods &&
               a.bold_allergen_foods == b.bold_allergen_foods && a.edited_statement == b.edited_statement &&
               a.edition == b.edition && a.liquid == b.liquid && a.density == b.density &&
               a.serving_size == b.serving_size && a.serving_ml == b.serving_ml && a.columns == b.columns &&
               a.ticked_claims == b.ticked_claims && a.reference_formula == b.reference_formula;
    }
};

}  // namespace heheng
