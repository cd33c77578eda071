#include "test_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Tests never reach beyond loopback.
    set_test_environment("QUIVA_PING_HOST", "127.0.0.1");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
