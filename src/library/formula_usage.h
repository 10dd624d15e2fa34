#pragma once

#include <vector>

#include "ingredients/usage_lines.h"

namespace heheng {

class FormulaStore;

// What the usage check before an ingredient deletion needs of the stored
// formulas, in store order: each formula's name, whether its ingredients
// member is a non-empty array, and the 食物名称 texts of its lines (lines
// that are not objects or have no text name are left out).
std::vector<FormulaUsage> formula_usages(const FormulaStore& store);

}  // namespace heheng
