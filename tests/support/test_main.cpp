// Test entry point: the test thread is a single-threaded COM apartment, as the
// program's and every control host's thread is.
#include <gtest/gtest.h>
#include <ole2.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (FAILED(OleInitialize(nullptr))) return 2;
    const int rc = RUN_ALL_TESTS();
    OleUninitialize();
    return rc;
}
