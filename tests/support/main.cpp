/*
 * Sets up the process, registers learner families when built with them, then runs every Google
 * Test.
 */
#include <gtest/gtest.h>

#include "core/Startup.h"
#ifdef TOVAN_WITH_FAMILIES
#include "families/Families.h"
#endif

int main(int argc, char** argv) {
    Basics::ProcessSetup setup;
#ifdef TOVAN_WITH_FAMILIES
    koML::registerFamilies();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
