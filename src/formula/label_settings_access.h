#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "formula/label_settings.h"

namespace heheng {

// Where the label preview reads and keeps a formula's label settings: the
// formula library hands these in, so that the workbench needs no library.
struct LabelSettingsAccess {
    // The settings of a formula by name; the defaults when it has none.
    std::function<LabelSettings(const QString& name)> read;
    // Keeps the settings of a stored formula (a formula not stored keeps
    // none); nullopt when done, otherwise the text to show.
    std::function<std::optional<QString>(const QString& name, const LabelSettings& settings)> write;
};

}  // namespace heheng
