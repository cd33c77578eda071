#include "test_environment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Tests never reach beyond loopback and never need a display.
    set_test_environment("QUIVA_PING_HOST", "127.0.0.1");
    set_test_environment("QT_QPA_PLATFORM", "offscreen", false);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
