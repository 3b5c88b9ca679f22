#include "core/ForestMemory.h"
#include "core/MachineMemory.h"
#include "support/ExitTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>

namespace {

constexpr std::uint64_t mib = 1024 * 1024;
constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();

TEST(ForestMemory, ForestsFitByTheirLeastTreeSize) {
    EXPECT_TRUE(koML::forestCanFit(100, 40, 4000));
    EXPECT_FALSE(koML::forestCanFit(101, 40, 4000));
    // No product is formed: the largest counts and sizes are compared without wrapping.
    EXPECT_FALSE(koML::forestCanFit(most, 40, most));
    EXPECT_TRUE(koML::forestCanFit(most / 40, 40, most));
    EXPECT_FALSE(koML::forestCanFit(2, most, most));
}

TEST(ForestMemory, NearTheLimitByResidentMemoryOrByAFilledAddressSpace) {
    struct tCase {
        std::uint64_t resident, addressSpace, usable;
        bool near;
    };
    const tCase cases[] = {
        {899 * mib, 900 * mib, 1000 * mib, false},
        {900 * mib, 900 * mib, 1000 * mib, true},   // 90 % resident
        {400 * mib, 960 * mib, 1000 * mib, false},  // address space reserved, not used
        {480 * mib, 950 * mib, 1000 * mib, true},   // 95 % of the address space, half of it resident
        {480 * mib, 949 * mib, 1000 * mib, false},
        {most, most, most, true},                   // the largest figures do not wrap
        {0, 0, 0, true},                            // nothing usable
        {0, 0, most, false},                        // figures the system does not give read 0
    };
    for (const tCase& c : cases)
        EXPECT_EQ(koML::nearMemoryLimit(c.resident, c.addressSpace, c.usable), c.near)
            << c.resident << " " << c.addressSpace << " " << c.usable;
}

// A process holding more than 1 MiB is near a usable figure of 1 MiB at the first reading, and far
// from 2^64 bytes; a failed allocation inside the guard ends the same way.
TEST(ForestMemory, TheWatchEndsAGrowthNearTheLimitWithAMessageNamingTheTreeCount) {
    koML::tForestMemoryWatch far(most);
    for (int tree = 0; tree < 100; ++tree) far.treeGrown();
    EXPECT_EQ(far.guard([] { return 7; }), 7);

    const std::string advice = " of memory it can use. Ask for fewer trees (\"number-of-trees\") or smaller ones.";
    koML::tForestMemoryWatch near(mib);
    const std::string stopped = tovanTest::exitMessage([&] { near.treeGrown(); });
    EXPECT_THAT(stopped, ::testing::StartsWith("The forest does not fit in memory: while its trees grew, the process "
                                               "came to hold "));
    EXPECT_THAT(stopped, ::testing::EndsWith(") of the 1 MiB" + advice));

    koML::tForestMemoryWatch failing(4 * mib);
    const std::string failed = tovanTest::exitMessage([&] { failing.guard([]() -> int { throw std::bad_alloc(); }); });
    EXPECT_THAT(failed, ::testing::StartsWith("Out of memory while the trees grew: the process holds "));
    EXPECT_THAT(failed, ::testing::EndsWith(") of the 4 MiB" + advice));
}

} // namespace
