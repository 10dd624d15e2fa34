#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "formula/label_settings.h"
#include "formula/nutrients.h"

namespace heheng {

// A stored formula as loading it shows it: its lines and shown totals.
struct StoredFormulaLines {
    std::vector<FormulaLine> lines;
    QString input_total_text;
    QString output_weight_text;
};

// What the label preview reads and writes beyond the formula being edited:
// the label settings of the stored formulas (saved on export and when the
// preview closes) and the stored formulas a comparison claim may refer to.
// Whoever opens the preview provides them; an empty function stands for
// none (no settings kept, no formula to compare with).
struct LabelPreviewContext {
    std::function<LabelSettings(const QString& name)> settings;
    // Nullopt when written, otherwise the text to show.
    std::function<std::optional<QString>(const QString& name, const LabelSettings& settings)> save_settings;
    std::function<QStringList()> formula_names;
    // Nullopt when no formula of that name is stored.
    std::function<std::optional<StoredFormulaLines>(const QString& name)> formula;
};

}  // namespace heheng
