#pragma once

#include <QString>
#include <string_view>
#include <vector>

namespace heheng {

// A name or origin pattern compiled for the query: found_in_stored(bytes) is
// true when some part of a field's text matches the pattern ("*" any run, "?" any one
// character, everything else itself), letters compared without case as a
// case-insensitive regular-expression search compares them, without running
// a regular expression per record.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& pattern);
    // `bytes`: a field's text in the stored form (IngredientRows::bytes).
    bool found_in_stored(std::string_view bytes) const;

private:
    // The runs between the "*"s: case-folded code points, kAnyChar for "?".
    std::vector<std::vector<char32_t>> segments_;
};

}  // namespace heheng
