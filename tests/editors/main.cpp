// The editors are widgets: every test runs inside one application object.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // CTest also runs this program to list its tests; it needs no display for that either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
