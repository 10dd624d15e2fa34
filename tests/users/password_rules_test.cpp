/*
 * Pins the account rules that need no window and no file: which passwords are accepted and with
 * which message, how strength and suggestions follow from the text, what a role permits, and what
 * password hashes and user ids look like. Several tests run a table of inputs through free
 * functions and compare whole texts and colours, so a changed wording fails just as a changed rule
 * does. The complexity check and the submit rule are given text with blanks left in, because
 * trimming is left to their callers.
 */
#include <gtest/gtest.h>

#include "users/test_print.h"

#include "users/password_rules.h"
#include "users/permission.h"
#include "users/user_directory.h"

using namespace heheng;

namespace {

// The expected messages are spelled out here rather than taken from the rules, so that a changed
// wording is noticed. kNoClass belongs to a password in which no character class is found, while
// only() builds the message for exactly one class.
const QString kLength = QStringLiteral("密码长度至少为6位");
const QString kNoClass = QStringLiteral("密码需至少包含两种字符类型（大写字母、小写字母、数字、特殊字符）");
QString only(const char* name) {
    return QStringLiteral("密码需至少包含两种字符类型（当前仅包含：") + QString::fromUtf8(name) +
           QStringLiteral("）");
}

}  // namespace

TEST(PasswordRules, ExamplesGiveTheirMessages) {
    struct Case {
        // Held as UTF-8 bytes and decoded with fromUtf8 in the loop, which turns each emoji into
        // two UTF-16 units; the rows with 😀 depend on that.
        const char* password;
        QString message;  // empty: passes
    };
    // Length is judged before classes: "Aa1" has three classes but still gets kLength. A character
    // in no class adds to the length and not to the classes, so "abcdef~" remains lowercase only,
    // while "中文ab12" passes with six characters of which two are letters and two are digits.
    const Case cases[] = {
        {"Aa1", kLength},
        {"", kLength},
        {"😀😀ab1", kLength},     // 5 characters, 7 UTF-16 units
        {"😀😀ab12", QString()},  // 6 characters
        {"中文中文中文", kNoClass},
        {"      ", kNoClass},
        {"abcdef", only("小写字母")},
        {"abcdef~", only("小写字母")},
        {"abcdef/\\'\"`", only("小写字母")},
        {"ÄÖÜäöü", kNoClass},
        {"１２３４５６", kNoClass},  // full-width digits are not digits
        {"ABCDEF", only("大写字母")},
        {"123456", only("数字")},
        {"!@#$%^", only("特殊字符")},
        {"abcde1", QString()},
        {"ABC123", QString()},
        {"中文ab12", QString()},
        {"1!@#$%", QString()},
        {"ab cd1", QString()},
    };
    for (const auto& c : cases) {
        const QString pw = QString::fromUtf8(c.password);
        const auto [ok, message] = validate_password_complexity(pw);
        // An empty message stands for acceptance, so the flag and the message have to agree in
        // both directions.
        EXPECT_EQ(ok, c.message.isEmpty()) << c.password;
        EXPECT_EQ(message, c.message) << c.password;
    }
}

TEST(PasswordRules, ExactlyTheTwentySixSpecialCharactersFormAClass) {
    const QString specials = QStringLiteral("!@#$%^&*()_+-=[]{}|;:,.<>?");
    ASSERT_EQ(specials.size(), 26);
    EXPECT_EQ(special_characters(), specials);
    for (const QChar c : specials) {
        // Six copies satisfy the length rule, so the message depends on the class of this one
        // character alone. The next check adds the character to five lowercase letters, where it
        // must supply both the sixth character and the second class.
        EXPECT_EQ(validate_password_complexity(QString(6, c)).second, only("特殊字符")) << c.unicode();
        EXPECT_TRUE(validate_password_complexity(QStringLiteral("abcde") + c).first) << c.unicode();
    }
    // Every other printable ASCII character outside letters and digits is in no class.
    for (char16_t u = 0x20; u < 0x7F; ++u) {
        const QChar c(u);
        // Seven characters get past this filter: the blank, both quote marks, the slash, the
        // backslash, the backtick and the tilde.
        if (c.isLetterOrNumber() || specials.contains(c)) continue;
        EXPECT_EQ(validate_password_complexity(QString(6, c)).second, kNoClass) << int(u);
    }
}

TEST(PasswordStrength, LevelsTextsColoursAndBars) {
    struct Case {
        const char* password;
        int level;
        const char* text;
        const char* colour;
        int width;
    };
    // The bar grows by 25 per level. Length and variety both count: "abc12" (five characters, two
    // classes) and "abcdef" (six, one class) reach level 1, "abcdefgh" gains a level by its eight
    // characters, and "Abc123" reaches 3 with six characters of three classes.
    const Case cases[] = {
        {"", 0, "请输入密码", "#bdc3c7", 0},
        {"abc", 0, "请输入密码", "#bdc3c7", 0},
        {"abc12", 1, "弱", "#e74c3c", 25},
        {"abcdef", 1, "弱", "#e74c3c", 25},
        {"abcdefgh", 2, "中等", "#f39c12", 50},
        {"Abc123", 3, "强", "#3498db", 75},
        {"Abcdef1!", 4, "很强", "#27ae60", 100},
        {"Abc 12", 3, "强", "#3498db", 75},  // as typed: the blank counts towards the length
    };
    for (const auto& c : cases) {
        const int level = calculate_strength(QString::fromUtf8(c.password));
        EXPECT_EQ(level, c.level) << c.password;
        const StrengthLevel info = strength_level(level);
        EXPECT_EQ(info.text, QString::fromUtf8(c.text)) << c.password;
        EXPECT_EQ(info.colour, QString::fromUtf8(c.colour)) << c.password;
        EXPECT_EQ(info.bar_width, c.width) << c.password;
    }
}

TEST(PasswordStrength, SuggestionStates) {
    // One letter per line in table order: R unmet (red •), N neutral (grey •), G met (green ✓).
    struct Case {
        const char* password;
        const char* states;
    };
    // Reading one row: "!!!!!!!!" gives GRRRGR because eight characters meet the length line and
    // the special-character line, while the three letter and digit lines and the two-class line
    // stay unmet.
    const Case cases[] = {
        {"", "NRRRRN"},       {"abc", "RRGRRG"},      {"abcdef", "RRGRRR"},   {"abcdefgh", "GRGRRR"},
        {"Abc123", "RGGGRG"}, {"Abcdef1!", "GGGGGG"}, {"!!!!!!!!", "GRRRGR"}, {"中文中文中文中文", "GRRRRR"},
    };
    for (const auto& c : cases) {
        QString got;
        for (const auto& s : password_suggestions(QString::fromUtf8(c.password)))
            got += s.state == SuggestionState::Unmet ? QLatin1Char('R')
                   : s.state == SuggestionState::Met ? QLatin1Char('G')
                                                     : QLatin1Char('N');
        EXPECT_EQ(got, QString::fromLatin1(c.states)) << c.password;
    }
    const auto lines = password_suggestions(QStringLiteral("abc"));
    // A wrong count ends the test here, because the lines are indexed from 0 to 5 below. The keys
    // follow the same order as the state letters in the table above.
    ASSERT_EQ(lines.size(), 6u);
    const char* keys[] = {"length_suggestion", "upper_suggestion",   "lower_suggestion",
                          "digit_suggestion",  "special_suggestion", "type_suggestion"};
    const char* texts[] = {
        "增加密码长度到 8 位或更多", "添加大写字母 (A-Z)",       "添加小写字母", "添加数字 (0-9)",
        "添加特殊字符 (!@#$%^&*)",   "确保至少包含 2 种字符类型"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].key, QString::fromLatin1(keys[i]));
        EXPECT_EQ(lines[i].text, QString::fromUtf8(texts[i]));
    }
    EXPECT_EQ(suggestion_line_text(lines[0]), QStringLiteral("• 增加密码长度到 8 位或更多"));
    EXPECT_EQ(suggestion_line_text(lines[2]), QStringLiteral("✓ 添加小写字母"));
    EXPECT_EQ(suggestion_colour(SuggestionState::Unmet), QStringLiteral("#e74c3c"));
    EXPECT_EQ(suggestion_colour(SuggestionState::Neutral), QStringLiteral("#bdc3c7"));
    EXPECT_EQ(suggestion_colour(SuggestionState::Met), QStringLiteral("#27ae60"));
}

TEST(PasswordStrength, SubmitJudgesTheTextAsTyped) {
    struct Case {
        const char* password;
        const char* confirm;
        bool allowed;
    };
    const Case cases[] = {
        {"Abc12 ", "Abc12 ", true},  // the trailing blank makes six characters
        {"      ", "      ", false}, {"Abc123", "Abc124", false}, {"Abc123", "", false},
        {"abcdef", "abcdef", false}, {"Abc12", "Abc12", false},   {"Abc123", "Abc123", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(password_submit_allowed(QString::fromUtf8(c.password), QString::fromUtf8(c.confirm)),
                  c.allowed)
            << c.password << " / " << c.confirm;
}

TEST(Permissions, RoleTables) {
    const QStringList all = {QStringLiteral("view_user_info"),   QStringLiteral("modify_own_password"),
                             QStringLiteral("add_user"),         QStringLiteral("delete_user"),
                             QStringLiteral("modify_all_users"), QStringLiteral("system_config"),
                             QStringLiteral("export_data"),      QStringLiteral("import_data")};
    const QStringList basic = {QStringLiteral("view_user_info"), QStringLiteral("modify_own_password")};
    // List comparison respects order, so the order in which permissions are returned is fixed here
    // too.
    EXPECT_EQ(PermissionManager::get_user_permissions(role_from_text(QStringLiteral("admin"))), all);
    // Role texts are matched exactly: a capital letter or a trailing blank is enough to lose the
    // administrator's rights and fall back to the two basic ones.
    for (const QString& role :
         {QStringLiteral("user"), QString(), QStringLiteral("Admin"), QStringLiteral("admin ")})
        EXPECT_EQ(PermissionManager::get_user_permissions(role_from_text(role)), basic) << role.toStdString();
    EXPECT_EQ(Permission::EXPORT_DATA, QStringLiteral("export_data"));

    EXPECT_TRUE(PermissionManager::check_permission(Role::Admin, Permission::SYSTEM_CONFIG));
    EXPECT_FALSE(PermissionManager::check_permission(Role::User, Permission::SYSTEM_CONFIG));
    EXPECT_TRUE(PermissionManager::check_permission(Role::User, Permission::VIEW_USER_INFO));
    EXPECT_FALSE(PermissionManager::check_permission(Role::Other, Permission::ADD_USER));
    EXPECT_TRUE(PermissionManager::check_permission(Role::Other, Permission::MODIFY_OWN_PASSWORD));
}

TEST(UserIds, HashAndIdShapes) {
    // Accounts keep this hash in their password field, so a different algorithm or text encoding
    // would lock out the users of existing stores. The second sample covers characters outside
    // ASCII.
    EXPECT_EQ(hash_password(QStringLiteral("qzwek908")),
              QStringLiteral("25a8bb852736b207aafb08ebda2df37e709800d5e382a6057225b159f2944da1"));
    EXPECT_EQ(hash_password(QStringLiteral("密码Ab1")),
              QStringLiteral("b1dc4108381f59d67d6ccdecf775b4c84bbd1f6687052d7d726b39364554c84c"));
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString seen;
    const ordered_json store = ordered_json::parse(R"({"users": [], "settings": {}})");
    for (int i = 0; i < 2000; ++i) {
        const QString id = generate_user_id(store);
        ASSERT_EQ(id.size(), 8);
        for (const QChar c : id) {
            ASSERT_TRUE(alphabet.contains(c)) << id.toStdString();
            if (!seen.contains(c)) seen += c;
        }
    }
    // With even draws, a given character is missing with a chance of (35/36)^16000, which is far
    // below one in 10^100, so randomness does not make this check flicker.
    EXPECT_EQ(seen.size(), 36);  // 16,000 draws reach every character
}
