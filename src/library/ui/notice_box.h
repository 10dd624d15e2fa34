#pragma once

class QWidget;

namespace heheng {

struct Notice;

// Shows a Notice as its message box through dialogs().
void show_notice(QWidget* parent, const Notice& notice);

}  // namespace heheng
