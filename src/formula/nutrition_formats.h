#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "formula/nutrition_figures.h"

namespace heheng {

// The table's column pair of one basis: its heading ("每100克", "每100毫升",
// "每份（30克）", "每份（250毫升）") and per row, in table order, the amount
// ("0" or the value with its unit, as the table writes it) and the NRV%
// ("25%", "" without a reference).
struct BasisColumn {
    QString heading;
    QStringList amounts;
    QStringList nrv;
};

// The heading of a basis's column.
QString basis_heading(const LabelBasis& basis);

// The column of a basis, rounded by the same rules as the table; nullopt
// for empty figures or an invalid basis.
std::optional<BasisColumn> basis_column(const NutritionFigures& figures, const LabelBasis& basis);

// The text format for small packages, in the table's order and rounding:
// "营养成分表（每100克）：能量2098千焦（25%）、蛋白质9.5克（16%）、…" with the
// units in words, sub-rows by their own name ("饱和脂肪12.1克（61%）"), no
// bracket for a row without NRV% ("糖16.0克"), and a 0 row as the table
// writes it ("脂肪0（0%）", or "脂肪0克（0%）" where the edition writes the unit).
// Further bases follow after "；" ("；每份30克：能量629千焦（7%）、…"). The text
// ends with "。" and the edition's sentence, if any. Nullopt for empty
// figures, no basis or an invalid one.
std::optional<QString> text_format(const NutritionFigures& figures, const std::vector<LabelBasis>& bases);

}  // namespace heheng
