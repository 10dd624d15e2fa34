#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <clocale>

#include "app/ui/application_setup.h"

using namespace heheng;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
#ifdef Q_OS_WIN
    // Under Wine the offscreen platform has only the fonts of the build's
    // test-fonts folder; Arial is Liberation Sans there, as fontconfig maps
    // it on Linux.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
#endif
    setup_application(app);
    return RUN_ALL_TESTS();
}
