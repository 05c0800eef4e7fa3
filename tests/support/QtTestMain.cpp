// Runs GoogleTest inside an offscreen QApplication, so widget and painting tests need no display.
#include "tests/support/TestServices.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallServices(DefaultTestServices());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
