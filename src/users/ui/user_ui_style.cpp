#include "users/ui/user_ui_style.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace heheng {

QFont yahei_font(int point_size, bool bold) {
    QFont font;
    // Noto Sans CJK stands in where YaHei is missing, so that the metrics
    // used for sizes are those of the glyphs drawn.
    font.setFamilies(
        {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

QFont arial_font(int point_size, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial")});
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

}  // namespace heheng
