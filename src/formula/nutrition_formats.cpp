/*
 * Words a formula's nutrition figures for one or more bases, either as the heading and two columns
 * of a table or as one running text. Both forms take the values of each basis from
 * basis_label_values, already rounded, and add units and an NRV% worked out from those same
 * rounded values, so the two agree. A basis without values ends either form with nullopt before
 * the edition is dereferenced.
 */
#include "formula/nutrition_formats.h"

#include <cmath>

#include "common/number_text.h"
#include "formula/nutrition_table.h"

namespace heheng {

namespace {

// A serving size as typed: whole numbers without decimals ("30"), others in
// their shortest form ("12.5").
QString serving_text(double v) {
    // 30.0 passes and gives "30"; 12.5 fails the first test and keeps its decimals. The bound
    // keeps the cast within long long and also stops an infinite size, which equals its own
    // truncation.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) return int_text(static_cast<long long>(v));
    return double_text(v);
}

QString serving_unit(const LabelBasis& basis) {
    return basis.serving_ml ? QStringLiteral("毫升") : QStringLiteral("克");
}

// The basis as the text format names it: "每100克", "每100毫升", "每份30克".
QString basis_phrase(const LabelBasis& basis) {
    // basis_heading puts a serving size in brackets of its own, which would nest inside the
    // bracket that text_format opens around the first basis.
    if (basis.kind == LabelBasis::Kind::Serving)
        return QStringLiteral("每份") + serving_text(basis.serving) + serving_unit(basis);
    return basis_heading(basis);
}

// One row of the text format: name, amount with the unit in words, NRV% in brackets.
QString text_item(const LabelEdition& edition, const NutrientFormat& f, const Number& value) {
    QString item = f.key;
    if (value.value() == 0)
        item += edition.zero_shows_unit() ? QStringLiteral("0") + f.unit_word : QStringLiteral("0");
    else
        item += number_text(value) + f.unit_word;
    // A reference of "-" gives an empty text here, so the item ends after its unit.
    const QString nrv = nrv_percent_text(value, parse_nrv_value(f.nrv));
    if (!nrv.isEmpty()) item += QStringLiteral("（") + nrv + QStringLiteral("）");
    return item;
}

}  // namespace

QString basis_heading(const LabelBasis& basis) {
    switch (basis.kind) {
        case LabelBasis::Kind::Per100g:
            return QStringLiteral("每100克");
        case LabelBasis::Kind::Per100ml:
            return QStringLiteral("每100毫升");
        case LabelBasis::Kind::Serving:
            break;
    }
    return QStringLiteral("每份（") + serving_text(basis.serving) + serving_unit(basis) +
           QStringLiteral("）");
}

std::optional<BasisColumn> basis_column(const NutritionFigures& figures, const LabelBasis& basis) {
    const std::optional<std::vector<Number>> values = basis_label_values(figures, basis);
    if (!values) return std::nullopt;
    const LabelEdition& edition = *figures.edition;
    BasisColumn column{basis_heading(basis), {}, {}};
    for (size_t i = 0; i < values->size(); ++i) {
        const NutrientFormat& f = edition.nutrients()[i];
        column.amounts << label_amount_text(f, (*values)[i], edition.zero_shows_unit());
        column.nrv << nrv_percent_text((*values)[i], parse_nrv_value(f.nrv));
    }
    return column;
}

std::optional<QString> text_format(const NutritionFigures& figures, const std::vector<LabelBasis>& bases) {
    // Without a basis the loop would not run and the title's bracket would stay open.
    if (bases.empty()) return std::nullopt;
    const LabelEdition* edition = figures.edition;
    QString text = QStringLiteral("营养成分表（");
    for (size_t b = 0; b < bases.size(); ++b) {
        const std::optional<std::vector<Number>> values = basis_label_values(figures, bases[b]);
        // One invalid basis drops the whole text, including the bases already written.
        if (!values) return std::nullopt;
        text += b == 0 ? basis_phrase(bases[b]) + QStringLiteral("）：")
                       : QStringLiteral("；") + basis_phrase(bases[b]) + QStringLiteral("：");
        QStringList items;
        for (size_t i = 0; i < values->size(); ++i)
            items << text_item(*edition, edition->nutrients()[i], (*values)[i]);
        text += items.join(QStringLiteral("、"));
    }
    return text + QStringLiteral("。") + edition->warning_sentence();
}

}  // namespace heheng
