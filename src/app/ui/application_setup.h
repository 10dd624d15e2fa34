#pragma once

class QApplication;

namespace heheng {

// Makes the application ready before any window is built: Qt's own Chinese
// texts (buttons of message boxes, file dialogs, context menus) and the "C"
// number locale that the spreadsheet writer needs for its decimal points.
void setup_application(QApplication& app);

}  // namespace heheng
