#pragma once

#include <QString>
#include <QWidget>

#include "users/session.h"

class QPlainTextEdit;

namespace heheng {

// The modification log tab: the log file as text, and the commands to show
// it again, clear it and export it.
class LogTab : public QWidget {
    Q_OBJECT

public:
    LogTab(QString log_file, Session session, QWidget* parent = nullptr);

    // Shows the file again (whatever was typed into the text is replaced)
    // and asks to be the current tab.
    void view_modification_log();
    // Shows the file again where the tab stands (the file changed).
    void show_log_file();
    void clear_log();
    void export_log();

signals:
    void show_requested();

private:
    QString log_file_;
    Session session_;
    QPlainTextEdit* log_text_ = nullptr;
};

}  // namespace heheng
