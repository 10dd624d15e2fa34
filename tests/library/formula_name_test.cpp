/*
 * Runs names through the library's trimming and rule checks and compares both the trimmed text and
 * the verdict with hand-written expectations. Trimming comes first, and the checks then see just
 * the trimmed text, so blanks at the edges are no fault while the same character inside a name can
 * be one. A name that breaks several rules gets one verdict, and the tables fix which rule wins.
 * The last test covers the step after that, where the verdict becomes a message box or, for a good
 * name, nothing.
 */
#include <gtest/gtest.h>

#include "library/formula_name.h"

using namespace heheng;

namespace {
// Decodes as UTF-8, so the three bytes e3 80 80 become the single character U+3000. U+1D7CE
// becomes two UTF-16 units, so a digit check that looked at one unit alone would miss it.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
}  // namespace

TEST(FormulaName, RulesTable) {
    using P = FormulaNameProblem;
    struct Case {
        const char* typed;
        const char* trimmed;
        P problem;
    };
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\x01A" would be the one character 0x1A, not 0x01 followed by A. Keep the split when adding
    // rows whose next letter is a to f.
    const Case cases[] = {
        {"配方A", "配方A", P::None},
        {"  配方A  ", "配方A", P::None},
        {"\xe3\x80\x80配方A\xe3\x80\x80", "配方A", P::None},  // ideographic space
        {"\t配方 A\t\n", "配方 A", P::None},                  // inner blanks stay
        {"\x1c\xc2\xa0配方\xc2\x85", "配方", P::None},        // separators, no-break space, NEL
        {"\xef\xbb\xbf配方", "\xef\xbb\xbf配方", P::None},    // U+FEFF is not white space
        {"\xe2\x80\x8b配方", "\xe2\x80\x8b配方", P::None},    // nor is U+200B
        {"", "", P::Empty},
        {" \t\xe3\x80\x80 ", "", P::Empty},
        {"a<b", "a<b", P::ForbiddenChar},
        {"a>b", "a>b", P::ForbiddenChar},
        {"a:b", "a:b", P::ForbiddenChar},
        {"a\"b", "a\"b", P::ForbiddenChar},
        {"a/b", "a/b", P::ForbiddenChar},
        {"a\\b", "a\\b", P::ForbiddenChar},
        {"a|b", "a|b", P::ForbiddenChar},
        {"a?b", "a?b", P::ForbiddenChar},
        {"a*b", "a*b", P::ForbiddenChar},
        {"1号", "1号", P::LeadingDigit},
        {" 0配方", "0配方", P::LeadingDigit},
        {"\xef\xbc\x91号", "\xef\xbc\x91号", P::LeadingDigit},  // full-width １
        {"\xd9\xa3配方", "\xd9\xa3配方", P::LeadingDigit},      // Arabic-Indic ٣
        {"\xf0\x9d\x9f\x8e配方", "\xf0\x9d\x9f\x8e配方",
         P::LeadingDigit},                      // U+1D7CE, outside the basic plane
        {"一号", "一号", P::None},              // a CJK numeral is not Nd
        {"\xc2\xb2号", "\xc2\xb2号", P::None},  // superscript two is not Nd
        {"配方1", "配方1", P::None},
        {"1:2", "1:2", P::ForbiddenChar},  // the forbidden character is reported first
        // Control and bidirectional characters inside a name.
        {"配方\nA", "配方\nA", P::ControlChar},
        {"配方\tA", "配方\tA", P::ControlChar},
        {"配方\x01"
         "A",
         "配方\x01"
         "A",
         P::ControlChar},
        {"配方\x7f", "配方\x7f", P::ControlChar},
        {"配方\xc2\x9b", "配方\xc2\x9b", P::ControlChar},  // U+009B
        {"a\xe2\x80\xae"
         "exe.txt",
         "a\xe2\x80\xae"
         "exe.txt",
         P::ControlChar},  // U+202E
        {"a\xe2\x80\xaa"
         "b",
         "a\xe2\x80\xaa"
         "b",
         P::ControlChar},  // U+202A
        {"a\xe2\x80\x8e"
         "b",
         "a\xe2\x80\x8e"
         "b",
         P::ControlChar},  // U+200E
        {"a\xe2\x80\x8f"
         "b",
         "a\xe2\x80\x8f"
         "b",
         P::ControlChar},  // U+200F
        {"a\xe2\x81\xa6"
         "b",
         "a\xe2\x81\xa6"
         "b",
         P::ControlChar},  // U+2066
        {"a\xe2\x81\xa9"
         "b",
         "a\xe2\x81\xa9"
         "b",
         P::ControlChar},  // U+2069
        {"a\xd8\x9c"
         "b",
         "a\xd8\x9c"
         "b",
         P::ControlChar},  // U+061C
        {"a\xe2\x80\xa8"
         "b",
         "a\xe2\x80\xa8"
         "b",
         P::ControlChar},                                   // line separator
        {"配方\xe2\x80\x8d", "配方\xe2\x80\x8d", P::None},  // a joiner (emoji sequences) is not one
        {"a\n/b", "a\n/b", P::ForbiddenChar},               // the forbidden character comes first
        {"1\n", "1", P::LeadingDigit},                      // a line break at the end is trimmed
        {"1\na", "1\na", P::ControlChar},                   // before the leading digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString trimmed = trim_formula_name(q(c.typed));
        EXPECT_EQ(trimmed, q(c.trimmed));
        // The check gets the trimmed text, not the typed one. The row "1\n" can expect
        // LeadingDigit just because its line break is gone by this point.
        EXPECT_EQ(check_formula_name(trimmed), c.problem);
        EXPECT_EQ(has_forbidden_char(trimmed), c.problem == P::ForbiddenChar);
        // These two verdicts hide a leading digit: "1:2" and "1\na" both start with one but are
        // reported for another reason, so the equality below would fail for them.
        if (c.problem != P::ForbiddenChar && c.problem != P::ControlChar) {
            EXPECT_EQ(starts_with_decimal_digit(trimmed), c.problem == P::LeadingDigit);
        }
    }
}

// Both texts list the same nine characters in different orders, so neither can stand in for the
// other where the exact wording counts.
TEST(FormulaName, ForbiddenCharacterTexts) {
    EXPECT_EQ(forbidden_chars_text(), QStringLiteral("< > : \" / \\ | ? *"));
    EXPECT_EQ(import_forbidden_chars_text(), QStringLiteral("/ \\ : * ? \" < > |"));
}

TEST(FormulaNameNotice, OneBoxPerBrokenRule) {
    struct Case {
        const char* name;
        std::optional<Notice> notice;
    };
    // The second argument of the call is the text for an empty name and the third is the list
    // appended to the forbidden-character message. The short markers 空 and 列表 show which argument
    // ended up in which box. An empty name gives a warning, a broken rule an error.
    const Case cases[] = {
        {"", warning_notice(QStringLiteral("警告"), QStringLiteral("空"))},
        {"a/b", error_notice(QStringLiteral("错误"), QStringLiteral("配方名称不能包含特殊字符: 列表"))},
        {"1号", error_notice(QStringLiteral("错误"),
                             QStringLiteral("配方名称不能以数字开头，请使用字母或中文开头"))},
        {"曲奇\xe2\x80\xae",
         error_notice(QStringLiteral("错误"), QStringLiteral("配方名称不能包含控制字符或方向控制字符"))},
        {"曲奇", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            formula_name_notice(QString::fromUtf8(c.name), QStringLiteral("空"), QStringLiteral("列表")),
            c.notice)
            << c.name;
    // Without the third argument the message falls back to forbidden_chars_text().
    EXPECT_EQ(formula_name_notice(QStringLiteral("a*"), QString())->text,
              QStringLiteral("配方名称不能包含特殊字符: ") + forbidden_chars_text());
}
