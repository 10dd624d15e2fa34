#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "app/ui/application_setup.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    setup_application(app);
    return RUN_ALL_TESTS();
}
