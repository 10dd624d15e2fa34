#pragma once

#include <QString>
#include <QTemporaryDir>

#include "library/formula_store.h"

using namespace heheng;

// A store of `formulas` formulas of 30 lines each (2,000 write an 18 MB
// formulas.txt), as the formula benchmarks load and write it.
FormulaStore big_formula_store(int formulas = 2000);

// The formulas.txt of big_formula_store(formulas), written into a temporary
// folder that lives as long as this does.
class BigFormulaFile {
public:
    explicit BigFormulaFile(int formulas = 2000);
    const QString& path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};
