#include <gtest/gtest.h>

#include <cfloat>

// The runner's main flushes denormals to zero before any test runs.
TEST(ProcessSetup, DenormalsFlushToZero) {
    volatile float smallest = FLT_MIN;
    volatile float half = smallest / 2.0f;
    EXPECT_EQ(half, 0.0f);
}
