#pragma once

#include "library/formula_store.h"

using namespace heheng;

// A store of `formulas` formulas of 30 lines each (2,000 write an 18 MB
// formulas.txt), as the formula benchmarks load and write it.
FormulaStore big_formula_store(int formulas = 2000);
