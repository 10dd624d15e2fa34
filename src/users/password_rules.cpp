/*
 * Judges passwords by two measures, the length in code points and the number of character classes
 * present, which character_classes and password_length work out for the other functions. From
 * these come the verdict with its message, the strength score, the list of hints and the state of
 * the submit button. The functions keep no state, so each can be called on every keystroke in
 * whatever order.
 */
#include "users/password_rules.h"

#include <QList>

namespace heheng {

const QString& special_characters() {
    static const QString chars = QStringLiteral("!@#$%^&*()_+-=[]{}|;:,.<>?");
    return chars;
}

bool is_special_character(char32_t c) {
    // Must come before the cast to 16 bits, which would drop the high bits: U+10021 would become
    // 0x21 and pass for "!".
    if (c > 0x7F) return false;
    return special_characters().contains(QChar(static_cast<char16_t>(c)));
}

CharacterClasses character_classes(const QString& password) {
    CharacterClasses classes;
    // toUcs4 joins surrogate pairs, so a character outside the BMP is one code point.
    for (const char32_t c : password.toUcs4()) {
        if (c >= U'A' && c <= U'Z')
            classes.upper = true;
        else if (c >= U'a' && c <= U'z')
            classes.lower = true;
        else if (c >= U'0' && c <= U'9')
            classes.digit = true;
        else if (is_special_character(c))
            classes.special = true;
    }
    return classes;
}

int password_length(const QString& password) {
    return int(password.toUcs4().size());
}

std::pair<bool, QString> validate_password_complexity(const QString& password) {
    if (password_length(password) < 6) return {false, QStringLiteral("密码长度至少为6位")};
    const CharacterClasses c = character_classes(password);
    if (c.count() >= 2) return {true, QString()};
    // Reached by text whose characters belong to no class, such as six spaces; there is then no
    // class to name in the message.
    if (c.count() == 0)
        return {false, QStringLiteral("密码需至少包含两种字符类型（大写字母、小写字母、数字、特殊字符）")};
    // Exactly one flag is set from here on, so the first match is the only one.
    QString name;
    if (c.upper)
        name = QStringLiteral("大写字母");
    else if (c.lower)
        name = QStringLiteral("小写字母");
    else if (c.digit)
        name = QStringLiteral("数字");
    else
        name = QStringLiteral("特殊字符");
    return {false, QStringLiteral("密码需至少包含两种字符类型（当前仅包含：") + name + QStringLiteral("）")};
}

int calculate_strength(const QString& password) {
    if (password.isEmpty()) return 0;
    const int length = password_length(password);
    const int classes = character_classes(password).count();
    int level = 0;
    // Length and classes score independently. "abc12345" gets 1 + 1 for its length and 1 for two
    // classes, so 3; "Ab1" gets 2 for its classes alone although it is too short to be accepted.
    if (length >= 6) ++level;
    if (length >= 8) ++level;
    if (classes >= 2) ++level;
    if (classes >= 3) ++level;
    return level;
}

StrengthLevel strength_level(int level) {
    switch (level) {
        case 1:
            return {QStringLiteral("弱"), QStringLiteral("#e74c3c"), 25};
        case 2:
            return {QStringLiteral("中等"), QStringLiteral("#f39c12"), 50};
        case 3:
            return {QStringLiteral("强"), QStringLiteral("#3498db"), 75};
        // Takes both ends of the range: 4 and above give the full bar, 0 and below the prompt to
        // type something.
        default:
            if (level >= 4) return {QStringLiteral("很强"), QStringLiteral("#27ae60"), 100};
            return {QStringLiteral("请输入密码"), QStringLiteral("#bdc3c7"), 0};
    }
}

std::vector<Suggestion> password_suggestions(const QString& password) {
    const int length = password_length(password);
    const CharacterClasses c = character_classes(password);
    const bool empty = password.isEmpty();
    // An unmet condition wins over emptiness. For an empty password the four class lines are
    // therefore Unmet, while the length and type lines, whose conditions need at least one and six
    // characters, are Neutral.
    auto state = [empty](bool unmet) {
        if (unmet) return SuggestionState::Unmet;
        return empty ? SuggestionState::Neutral : SuggestionState::Met;
    };
    // The type line is judged only from six characters on: "abc" has its length line Unmet but its
    // type line Met, and "abcdef" turns the type line Unmet.
    return {
        {QStringLiteral("length_suggestion"), QStringLiteral("增加密码长度到 8 位或更多"),
         state(length >= 1 && length <= 7)},
        {QStringLiteral("upper_suggestion"), QStringLiteral("添加大写字母 (A-Z)"), state(!c.upper)},
        {QStringLiteral("lower_suggestion"), QStringLiteral("添加小写字母"), state(!c.lower)},
        {QStringLiteral("digit_suggestion"), QStringLiteral("添加数字 (0-9)"), state(!c.digit)},
        {QStringLiteral("special_suggestion"), QStringLiteral("添加特殊字符 (!@#$%^&*)"), state(!c.special)},
        {QStringLiteral("type_suggestion"), QStringLiteral("确保至少包含 2 种字符类型"),
         state(length >= 6 && c.count() < 2)},
    };
}

QString suggestion_line_text(const Suggestion& s) {
    return (s.state == SuggestionState::Met ? QStringLiteral("✓ ") : QStringLiteral("• ")) + s.text;
}

QString suggestion_colour(SuggestionState state) {
    switch (state) {
        case SuggestionState::Unmet:
            return QStringLiteral("#e74c3c");
        case SuggestionState::Met:
            return QStringLiteral("#27ae60");
        case SuggestionState::Neutral:
            break;
    }
    // Neutral leaves the switch to arrive here, as would a value outside the enumeration.
    return QStringLiteral("#bdc3c7");
}

// Repeats the limits of validate_password_complexity, 6 characters and 2 classes; a change to one
// must be made in the other, or the button and the verdict disagree.
bool password_submit_allowed(const QString& new_password, const QString& confirm) {
    return !new_password.isEmpty() && password_length(new_password) >= 6 &&
           character_classes(new_password).count() >= 2 && !confirm.isEmpty() && confirm == new_password;
}

}  // namespace heheng
