#include <QApplication>

#include "app/ui/application_setup.h"
#include "app/ui/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setup_application(app);
    return run_start_sequence(app);
}
