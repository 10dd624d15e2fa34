/*
 * Checks how safe_file_name_stem turns text that a user typed into the stem of a file name. A
 * table of inputs covers replaced characters, trimmed ends, device names and the fallback for text
 * that leaves nothing; a second test covers the length limit.
 */
#include <gtest/gtest.h>

#include "common/file_name_stem.h"
#include "users/test_print.h"

using namespace heheng;

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Proposed file names made from names the user typed stay in the folder the
// dialog shows, read as they are and are names Windows accepts.
TEST(SafeFileNameStem, LeavesOnlyANameWindowsAcceptsAsItReads) {
    const QString fallback = QStringLiteral("标签");
    // Each refused character becomes one underscore, and so does each run of two or more dots:
    // "../../evil" has two runs and two slashes, hence four. A single inner dot stays. Blanks at
    // the ends are dropped instead of replaced. For a device name the underscore goes right after
    // the name, before any blanks and the dot, so "Nul  .x" becomes "Nul_  .x".
    const struct Case {
        const char* what;
        QString text;
        QString stem;
    } cases[] = {
        {"an ordinary name", u("曲奇饼干 (低糖) v1.2"), u("曲奇饼干 (低糖) v1.2")},
        {"a name climbing out of the folder", u("../../evil"), u("____evil")},
        {"a path of its own", u("C:\\Users\\Public\\配方"), u("C__Users_Public_配方")},
        {"an absolute path", u("/etc/passwd"), u("_etc_passwd")},
        {"Windows' refused characters", u("a<b>c:d\"e|f?g*h"), u("a_b_c_d_e_f_g_h")},
        {"control characters and a line break", u("第一行\n第二行\t\x01\x7f"), u("第一行_第二行___")},
        {"blanks at both ends", u("  配方A\u3000\n"), u("配方A")},
        {"a right-to-left override that disguises the extension", u("签标_\u202Eexe.txt"),
         u("签标__exe.txt")},
        {"every bidirectional mark, embedding and isolate",
         u("a\u200Eb\u200Fc\u061Cd\u202Ae\u202Bf\u202Cg\u202Dh\u2066i\u2067j\u2068k\u2069l"),
         u("a_b_c_d_e_f_g_h_i_j_k_l")},
        {"other format characters and separators", u("a\u200Bb\uFEFFc\u00ADd\u2028e\u2029f"),
         u("a_b_c_d_e_f")},
        {"a lone surrogate", QString(QChar(0xD83D)) + u("x"), u("_x")},
        {"a pair of surrogates stays", u("配方\U0001F36A"), u("配方\U0001F36A")},
        {"runs of dots", u("a..b...c.d"), u("a_b_c.d")},
        {"trailing dots and blanks", u("配方. . "), u("配方")},
        {"a device name", u("CON"), u("CON_")},
        {"a device name in lower case with an extension", u("con.txt"), u("con_.txt")},
        {"a device name with blanks before the dot", u("Nul  .x"), u("Nul_  .x")},
        {"numbered devices", u("lpt9"), u("lpt9_")},
        {"superscript numbered devices", u("COM\u00B9"), u("COM\u00B9_")},
        {"console devices", u("conout$"), u("conout$_")},
        {"longer names are not devices", u("COM10 CONSOLE"), u("COM10 CONSOLE")},
        {"nothing", QString(), fallback},
        {"blanks only", u(" \t "), fallback},
        {"one dot", u("."), fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(safe_file_name_stem(c.text, fallback), c.stem);
    }
}

// The limit is 100 code points. In the last check, 97 letters and " . b" make 101; the cut drops
// the b, and the blanks and the dot now at the end go too, leaving 97.
TEST(SafeFileNameStem, LongNamesAreCutOnACodePointBoundary) {
    const QString fallback = QStringLiteral("配方");
    EXPECT_EQ(safe_file_name_stem(QString(300, QChar(0x914D)), fallback), QString(100, QChar(0x914D)));
    // Characters beyond the basic plane take two units: the cut keeps pairs
    // whole, and the stem stays at 200 units.
    QString cookies;
    for (int i = 0; i < 150; ++i) cookies += u("\U0001F36A");
    const QString cut = safe_file_name_stem(QStringLiteral("a") + cookies, fallback);
    // The letter and 99 cookies make 100 code points. Each cookie takes two units, so that is 1 +
    // 198 = 199 units, and no pair is split.
    EXPECT_EQ(cut, QStringLiteral("a") + cookies.left(198));
    EXPECT_EQ(cut.size(), 199);
    EXPECT_FALSE(cut.back().isHighSurrogate());
    // A cut that ends in blanks and dots drops them.
    EXPECT_EQ(safe_file_name_stem(QString(97, QLatin1Char('a')) + u(" . b"), fallback),
              QString(97, QLatin1Char('a')));
}

}  // namespace
