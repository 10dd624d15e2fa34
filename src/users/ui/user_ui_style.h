#pragma once

#include <QFont>
#include <QString>

#include "common/ui/widget_style.h"

class QWidget;
class QPushButton;
class QLabel;

namespace heheng {

// Fonts, colours and sizes shared by the login window and the password dialogs.

// "微软雅黑" (also under its Latin name); the toolkit falls back where it is missing.
QFont yahei_font(int point_size, bool bold = false);
QFont arial_font(int point_size, bool bold = false);

}  // namespace heheng
