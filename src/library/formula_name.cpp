/*
 * Decides whether a trimmed formula name is acceptable and builds the box that refuses it.
 * check_formula_name finds the first broken rule, and formula_name_notice turns it into a warning
 * or an error with the matching text from the caller; the overload taking two strings gets its
 * texts from formula_name_box_texts first. None of these functions trims, so a name of blanks
 * alone is not refused as empty unless the caller has trimmed it.
 */
#include "library/formula_name.h"

#include <QChar>

namespace heheng {

namespace {

const QString& forbidden_chars() {
    static const QString chars = QStringLiteral("<>:\"/\\|?*");
    return chars;
}

}  // namespace

bool has_forbidden_char(const QString& name) {
    for (QChar c : forbidden_chars())
        if (name.contains(c)) return true;
    return false;
}

bool starts_with_decimal_digit(const QString& name) {
    if (name.isEmpty()) return false;
    char32_t first = name.at(0).unicode();
    // A digit outside the basic plane takes two UTF-16 units: U+1D7CE arrives as D835 DFCE and
    // must be joined before its category can be looked up. A surrogate without its partner is
    // looked up alone and does not count as a digit.
    if (name.at(0).isHighSurrogate() && name.size() > 1 && name.at(1).isLowSurrogate())
        first = QChar::surrogateToUcs4(name.at(0), name.at(1));
    return QChar::category(first) == QChar::Number_DecimalDigit;
}

QString control_char_refusal_text() {
    return QStringLiteral("配方名称不能包含控制字符或方向控制字符");
}

QString forbidden_chars_text() {
    return QStringLiteral("< > : \" / \\ | ? *");
}

QString import_forbidden_chars_text() {
    return QStringLiteral("/ \\ : * ? \" < > |");
}

FormulaNameProblem check_formula_name(const QString& trimmed_name) {
    if (trimmed_name.isEmpty()) return FormulaNameProblem::Empty;
    // The order decides which text the user sees when several rules are broken: "1/2" is reported
    // for the slash, not for its leading digit.
    if (has_forbidden_char(trimmed_name)) return FormulaNameProblem::ForbiddenChar;
    if (has_control_or_bidi_char(trimmed_name)) return FormulaNameProblem::ControlChar;
    if (starts_with_decimal_digit(trimmed_name)) return FormulaNameProblem::LeadingDigit;
    return FormulaNameProblem::None;
}

std::optional<Notice> formula_name_notice(const QString& trimmed_name, const FormulaNameRefusals& texts) {
    switch (check_formula_name(trimmed_name)) {
        case FormulaNameProblem::Empty:
            return warning_notice(QStringLiteral("警告"), texts.empty);
        case FormulaNameProblem::ForbiddenChar:
            return error_notice(QStringLiteral("错误"), texts.forbidden_char);
        case FormulaNameProblem::ControlChar:
            return error_notice(QStringLiteral("错误"), texts.control_char);
        case FormulaNameProblem::LeadingDigit:
            return error_notice(QStringLiteral("错误"), texts.leading_digit);
        case FormulaNameProblem::None:
            break;
    }
    return std::nullopt;
}

FormulaNameRefusals formula_name_box_texts(const QString& empty_text, const QString& forbidden) {
    return FormulaNameRefusals{empty_text, QStringLiteral("配方名称不能包含特殊字符: ") + forbidden,
                               control_char_refusal_text(),
                               QStringLiteral("配方名称不能以数字开头，请使用字母或中文开头")};
}

std::optional<Notice> formula_name_notice(const QString& trimmed_name, const QString& empty_text,
                                          const QString& forbidden) {
    return formula_name_notice(trimmed_name, formula_name_box_texts(empty_text, forbidden));
}

}  // namespace heheng
