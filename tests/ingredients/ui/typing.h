#pragma once

#include <QTest>
#include <QWidget>

// Types a text key by key like QTest::keyClicks, also characters beyond
// ASCII (Chinese), which QTest's character overloads refuse: each goes as a
// press and release of Qt::Key_unknown carrying the character.
inline void type_text(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}
