#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace heheng {

// The four character classes of the password rules. Only ASCII letters and
// digits count, and the special characters are exactly the 26 of
// special_characters(); any other character (space, slash, quote, tilde,
// a Chinese character) belongs to no class.
struct CharacterClasses {
    bool upper = false;
    bool lower = false;
    bool digit = false;
    bool special = false;
    int count() const { return int(upper) + int(lower) + int(digit) + int(special); }
};

// The 26 special characters: !@#$%^&*()_+-=[]{}|;:,.<>?
const QString& special_characters();
bool is_special_character(char32_t c);
CharacterClasses character_classes(const QString& password);
// Length in Unicode characters (a character outside the BMP counts one).
int password_length(const QString& password);

// (true, "") when the password passes the rules, else (false, message).
std::pair<bool, QString> validate_password_complexity(const QString& password);

// Strength 0..4 of the password as typed: one point each for at least 6
// characters, at least 8, at least 2 classes, at least 3 classes; empty is 0.
int calculate_strength(const QString& password);

struct StrengthLevel {
    QString text;
    QString colour;
    int bar_width;
};
// Text, colour and bar width of a strength level (0..4; others clamp).
StrengthLevel strength_level(int level);

enum class SuggestionState {
    Unmet,    // red "• "
    Neutral,  // grey "• " (empty password, not unmet)
    Met       // green "✓ "
};
struct Suggestion {
    QString key;
    QString text;
    SuggestionState state;
};
// The six suggestion lines in their fixed order, judged on the password as typed.
std::vector<Suggestion> password_suggestions(const QString& password);
// The line text for a suggestion: "• " or "✓ " followed by its text.
QString suggestion_line_text(const Suggestion& s);
QString suggestion_colour(SuggestionState state);

// Whether the submit button of the password panel is enabled: the new
// password as typed has at least 6 characters and 2 classes, and the
// confirmation is non-empty and equal to it.
bool password_submit_allowed(const QString& new_password, const QString& confirm);

}  // namespace heheng
