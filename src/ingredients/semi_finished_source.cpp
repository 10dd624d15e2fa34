/*
 * Builds the source texts that tie a food to its formula, and reads the formula name back.
 */
#include "ingredients/semi_finished_source.h"

namespace heheng {

namespace {

QString source_prefix() {
    return QStringLiteral("配方:");
}

}  // namespace

QString semi_finished_category() {
    return QStringLiteral("半成品");
}

QString semi_finished_source(const QString& formula_name) {
    return source_prefix() + formula_name;
}

std::optional<QString> semi_finished_formula(const QString& source) {
    // "配方:" with no name after it gives nullopt, and so does "原配方:X", which does not start with
    // the prefix.
    if (!source.startsWith(source_prefix()) || source.size() == source_prefix().size()) return std::nullopt;
    return source.mid(source_prefix().size());
}

QString former_formula_source(const QString& formula_name) {
    return QStringLiteral("原配方:") + formula_name;
}

}  // namespace heheng
