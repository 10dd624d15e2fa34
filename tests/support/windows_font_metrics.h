#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

// The font metrics of a Chinese Windows desktop, for layout tests: while an
// object of this class lives, the fonts the program asks for (Arial,
// Consolas, the application font) resolve to a CJK face, whose lines are
// taller than those of the Linux faces, as the Windows fonts are. A 9-point
// table row is then 23 px high instead of 20. Build the widgets after making
// it and destroy them before it goes.
class WindowsFontMetrics {
public:
    WindowsFontMetrics();
    ~WindowsFontMetrics();
    WindowsFontMetrics(const WindowsFontMetrics&) = delete;
    WindowsFontMetrics& operator=(const WindowsFontMetrics&) = delete;

private:
    QFont application_font_;
    // The substitutes each family had before.
    std::vector<std::pair<QString, QStringList>> substitutes_;
};
