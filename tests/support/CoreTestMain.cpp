// Runs GoogleTest inside a QCoreApplication, for code that needs an event loop at most: no
// Qt Gui, no QApplication, and a test that reached for either would fail.
#include "tests/support/TestServices.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::InstallServices(DefaultTestServices());
    // No window system either: these tests show no window, and Desktop() would throw.
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
