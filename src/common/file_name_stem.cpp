#include "common/file_name_stem.h"

#include <QChar>
#include <QStringList>

#include "common/code_points.h"

namespace heheng {

namespace {

bool is_refused_in_file_names(char32_t c) {
    static const QString refused = QStringLiteral("/\\<>:\"|?*");
    if (c < 0x80) return c < 0x20 || c == 0x7f || refused.contains(QChar(static_cast<char16_t>(c)));
    if (is_control_or_bidi_char(c)) return true;
    // A lone surrogate stands for itself (next_code_point).
    if (QChar::isSurrogate(c)) return true;
    return QChar::category(c) == QChar::Other_Format;
}

// True for a name that Windows opens as a device instead of a file.
bool is_device_name(const QString& base) {
    static const QStringList fixed = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                      QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                      QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    const QString name = base.toUpper();
    if (fixed.contains(name)) return true;
    if (name.size() != 4 || !(name.startsWith(QLatin1String("COM")) || name.startsWith(QLatin1String("LPT"))))
        return false;
    const char16_t digit = name.at(3).unicode();
    // Windows counts the superscript digits ¹ ² ³ as well.
    return (digit >= u'0' && digit <= u'9') || digit == 0xb9 || digit == 0xb2 || digit == 0xb3;
}

}  // namespace

QString safe_file_name_stem(const QString& given, const QString& fallback) {
    const QString text = trimmed_text(given);
    QString stem;
    int code_points = 0;
    for (qsizetype i = 0; i < text.size() && code_points < kMaxFileNameStemCodePoints;) {
        const qsizetype start = i;
        const char32_t c = next_code_point(text, &i);
        if (c == U'.' && i < text.size() && text.at(i) == QLatin1Char('.')) {
            while (i < text.size() && text.at(i) == QLatin1Char('.')) ++i;
            stem += QLatin1Char('_');
        } else if (is_refused_in_file_names(c)) {
            stem += QLatin1Char('_');
        } else {
            stem += QStringView(text).mid(start, i - start);
        }
        ++code_points;
    }
    // The cut can leave blanks at the end.
    stem = trimmed_text(stem);
    while (stem.endsWith(QLatin1Char('.')) || (!stem.isEmpty() && is_blank_char(stem.back().unicode())))
        stem.chop(1);
    if (stem.isEmpty()) return fallback;
    // "CON", "con.txt" and "COM1 .x" all open the device.
    qsizetype base_end = stem.indexOf(QLatin1Char('.'));
    if (base_end < 0) base_end = stem.size();
    qsizetype name_end = base_end;
    while (name_end > 0 && stem.at(name_end - 1) == QLatin1Char(' ')) --name_end;
    if (is_device_name(stem.left(name_end))) stem.insert(name_end, QLatin1Char('_'));
    return stem;
}

}  // namespace heheng
