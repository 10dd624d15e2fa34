#pragma once

class QApplication;

namespace heheng {

// The platform settings the program chooses itself; called before the
// application object is made. On Windows the fonts are drawn by DirectWrite:
// Qt's default GDI font engine crashes on the outline metrics that some GDIs
// (Wine's among them) report for the colour emoji font that the window's
// texts fall back to. A platform the user names (QT_QPA_PLATFORM, -platform)
// still wins.
void choose_platform_defaults();

// Makes the application ready before any window is built: Qt's own Chinese
// texts (buttons of message boxes, file dialogs, context menus) and the "C"
// number locale that the spreadsheet writer needs for its decimal points.
void setup_application(QApplication& app);

}  // namespace heheng
