// GoogleTest main for the widget tests: one QApplication for the whole run, on the
// offscreen platform unless the caller chose another (CTest also runs the program to list
// its tests, without a display).

#include "ui/ui_resources.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kvr::InitUiResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
