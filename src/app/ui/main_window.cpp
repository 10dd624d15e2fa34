#include "app/ui/heheng_app.h"

HeHengApp::HeHengApp(const QString&, const QString&, QWidget* parent) : QMainWindow(parent) {}
