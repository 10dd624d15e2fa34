/*
 * Scans the entries in order for a name; setting a known name replaces its value where it stands,
 * so the field order is kept.
 */
#include "ingredients/field_map.h"

namespace heheng {

const Field* FieldMap::find(const QString& name) const {
    for (const auto& e : entries_)
        if (e.first == name) return &e.second;
    return nullptr;
}

void FieldMap::set(const QString& name, const Field& value) {
    for (auto& e : entries_) {
        if (e.first == name) {
            e.second = value;
            return;
        }
    }
    // Appending can move the entries in memory, so a pointer from an earlier find must not be used
    // afterwards.
    entries_.emplace_back(name, value);
}

}  // namespace heheng
