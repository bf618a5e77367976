// The foundation tests run with the foundation started, as every other subsystem uses it.
#include "foundation/values/value.h"

#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!XoFoundationInitialize()) {
        std::fputs("foundation start-up failed\n", stderr);
        return 1;
    }
    int result = RUN_ALL_TESTS();
    XoFoundationFinalize();
    return result;
}
