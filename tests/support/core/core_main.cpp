#include <gtest/gtest.h>

#include <QCoreApplication>

// The main of the core test programs: no GUI, only a core application for
// Qt's own services.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
