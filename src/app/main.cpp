/*
 * Sets platform defaults before constructing QApplication, then prepares it and returns the start
 * sequence's result.
 */
#include <QApplication>

#include "app/ui/application_setup.h"
#include "app/ui/startup.h"

int main(int argc, char** argv) {
    heheng::choose_platform_defaults();
    QApplication app(argc, argv);
    heheng::setup_application(app);
    return heheng::run_start_sequence(app);
}
