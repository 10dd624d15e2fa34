#pragma once

#include <QMainWindow>
#include <QString>

class HeHengApp : public QMainWindow {
public:
    HeHengApp(const QString& username, const QString& role, QWidget* parent = nullptr);
    void show_maximized() { showMaximized(); }
};
