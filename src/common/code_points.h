#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Compares two texts by Unicode code points, without locale: negative when a
// sorts before b, 0 when equal, positive after. Unlike a UTF-16 code-unit
// comparison, characters beyond the basic plane sort after U+E000..U+FFFF.
int compare_code_points(QStringView a, QStringView b);

// Strict "a before b" by code points, for std::sort and friends.
inline bool code_point_less(QStringView a, QStringView b) {
    return compare_code_points(a, b) < 0;
}

// Sorts texts by code points (stable; equal texts keep their order).
void sort_by_code_points(QStringList* texts);

// True for the characters that the program trims from typed texts: Unicode
// white space, plus the separators U+001C..U+001F.
bool is_blank_char(char32_t c);

// The text without leading and trailing blanks (is_blank_char).
QString trimmed_text(const QString& text);
