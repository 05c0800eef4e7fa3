// Runs GoogleTest inside an offscreen QApplication, so widget and painting tests need no display.
#include "platform/qt/QtWindowSystem.h"
#include "platform/window/Desktop.h"
#include "tests/support/TestServices.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallServices(DefaultTestServices());
    // Offscreen, Qt paints every window itself.
    platform::InstallWindowSystem(std::make_unique<platform::QtWindowSystem>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
