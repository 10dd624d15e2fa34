#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace heheng {

// A field of the ingredient table: a text, or missing (distinct from the
// empty text). The text form of a missing field is "nan".
using Field = std::optional<QString>;

// The text form of a field: its text, or "nan" when it is missing.
inline QString field_text(const Field& f) {
    return f ? *f : QStringLiteral("nan");
}

// An ordered map of field name to field: one ingredient record, or the copy
// of one held by a formula line. Lookups are by exact name.
class FieldMap {
public:
    FieldMap() = default;
    explicit FieldMap(std::vector<std::pair<QString, Field>> entries) : entries_(std::move(entries)) {}

    bool contains(const QString& name) const { return find(name) != nullptr; }
    // The field, or nullptr when the map has no such name.
    const Field* find(const QString& name) const;
    // Sets a field, appending the name when it is new.
    void set(const QString& name, const Field& value);
    const std::vector<std::pair<QString, Field>>& entries() const { return entries_; }
    bool operator==(const FieldMap& o) const { return entries_ == o.entries_; }

private:
    std::vector<std::pair<QString, Field>> entries_;
};

using IngredientRecord = FieldMap;

}  // namespace heheng
