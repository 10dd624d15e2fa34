#pragma once

#include <QString>
#include <optional>

#include "common/code_points.h"
#include "library/formula_notice.h"

namespace heheng {

// A formula name as typed, trimmed of white space (every Unicode white space
// character, the ideographic space U+3000 and U+001C..U+001F included, but not
// U+FEFF or U+200B); the trimmed text is the name.
inline QString trim_formula_name(const QString& text) {
    return trimmed_text(text);
}

// True when the name holds one of < > : " / \ | ? *.
bool has_forbidden_char(const QString& name);

// True when the first character is a decimal digit of any script (Unicode
// category Nd: 0-9, full-width digits, Arabic-Indic digits, also outside the
// basic plane).
bool starts_with_decimal_digit(const QString& name);

// The refusal of a name with control or bidirectional characters.
QString control_char_refusal_text();  // "配方名称不能包含控制字符或方向控制字符"

// The forbidden characters as messages list them: "< > : \" / \\ | ? *".
QString forbidden_chars_text();
// The same characters in the order of the import's name message:
// "/ \\ : * ? \" < > |".
QString import_forbidden_chars_text();

// The first rule a trimmed name breaks, checked in the order empty, forbidden
// character, control or bidirectional character (is_control_or_bidi_char:
// a line break, or a right-to-left override that makes a name read as
// another), leading digit. Uniqueness is the caller's check. Names already
// stored are not checked when they are loaded.
enum class FormulaNameProblem { None, Empty, ForbiddenChar, ControlChar, LeadingDigit };
FormulaNameProblem check_formula_name(const QString& trimmed_name);

// The texts that refuse a name, one for each rule it can break.
struct FormulaNameRefusals {
    QString empty;
    QString forbidden_char;
    QString control_char;
    QString leading_digit;
};

// The box that refuses a trimmed name which breaks a rule (nullopt when it
// breaks none), with the text for the rule: a warning "警告" for an empty
// name, else an error "错误".
std::optional<Notice> formula_name_notice(const QString& trimmed_name, const FormulaNameRefusals& texts);

// The texts of the boxes that refuse a name: `empty_text` for an empty name,
// else the error naming the forbidden characters (`forbidden` lists them),
// the control characters or the leading digit.
FormulaNameRefusals formula_name_box_texts(const QString& empty_text,
                                           const QString& forbidden = forbidden_chars_text());
// The box with those texts.
std::optional<Notice> formula_name_notice(const QString& trimmed_name, const QString& empty_text,
                                          const QString& forbidden = forbidden_chars_text());

}  // namespace heheng
