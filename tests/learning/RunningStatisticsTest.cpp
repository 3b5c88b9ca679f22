/*
 * Tests tRunningStatistics, which takes values one at a time through add and keeps count, mean,
 * m2, min and max, and the helpers that print its figures. The cases cover an empty and a
 * one-value statistic, a three-value example whose half-width and printed text are fixed, extremes
 * over negative values and after a NaN, concurrent add calls from several threads, and
 * formatFigure's six-decimal output and its NaN text.
 */
#include "core/RunningStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

namespace {

TEST(RunningStatisticsTest, EmptyStatisticHasNoHalfWidth) {
    koML::tRunningStatistics statistics;
    EXPECT_EQ(statistics.count, 0.0);
    EXPECT_EQ(statistics.mean, 0.0);
    // With a count of zero the half-width is NaN, not zero, so an empty statistic reads
    // differently from a single value.
    EXPECT_TRUE(std::isnan(statistics.halfWidth(1.96)));
}

TEST(RunningStatisticsTest, OneValueHasZeroHalfWidth) {
    koML::tRunningStatistics statistics;
    statistics.add(0.25);
    EXPECT_EQ(statistics.mean, 0.25);
    EXPECT_EQ(statistics.m2, 0.0);
    EXPECT_EQ(statistics.min, 0.25);
    EXPECT_EQ(statistics.max, 0.25);
    EXPECT_EQ(statistics.halfWidth(1.96), 0.0);
}

TEST(RunningStatisticsTest, ThreeValuesGiveMeanAndHalfWidthAsPrinted) {
    koML::tRunningStatistics statistics;
    for (double x : {0.7, 0.8, 0.9}) statistics.add(x);
    EXPECT_NEAR(statistics.mean, 0.8, 1e-12);
    // m2 is the sum of squared deviations from the mean: 0.01 + 0 + 0.01 = 0.02.
    EXPECT_NEAR(statistics.m2, 0.02, 1e-12);
    // Worked: sqrt(0.02 / 2) = 0.1, divided by sqrt(3) gives 0.057735, times 1.96 gives 0.1131607.
    EXPECT_NEAR(statistics.halfWidth(1.96), 0.1131607, 1e-7);
    std::ostringstream out;
    koML::printMeanAndHalfWidth(out, statistics);
    EXPECT_EQ(out.str(), "0.800000 ± 0.113161");
}

TEST(RunningStatisticsTest, OnlyNegativeValuesKeepTheLargestAsMaximum) {
    koML::tRunningStatistics statistics;
    for (double x : {-3.0, -1.0, -2.0}) statistics.add(x);
    // The maximum must follow the values even when every value is below zero.
    EXPECT_EQ(statistics.max, -1.0);
    EXPECT_EQ(statistics.min, -3.0);
}

TEST(RunningStatisticsTest, NotANumberSpoilsMeanAndMinimumButNotMaximum) {
    koML::tRunningStatistics statistics;
    statistics.add(2.0);
    statistics.add(std::numeric_limits<double>::quiet_NaN());
    // The NaN is still counted.
    EXPECT_EQ(statistics.count, 2.0);
    EXPECT_TRUE(std::isnan(statistics.mean));
    EXPECT_TRUE(std::isnan(statistics.m2));
    EXPECT_TRUE(std::isnan(statistics.min));
    EXPECT_EQ(statistics.max, 2.0);
}

TEST(RunningStatisticsTest, ConcurrentAdditionsAreAllCounted) {
    koML::tRunningStatistics statistics;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&statistics] {
            for (int i = 0; i < 2000; ++i) statistics.add(1.5);
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Four threads of 2000 additions make 8000; any lost update would show as a smaller count.
    EXPECT_EQ(statistics.count, 8000.0);
    EXPECT_EQ(statistics.mean, 1.5);
    EXPECT_EQ(statistics.m2, 0.0);
}

TEST(FormatFigureTest, PrintsSixDecimalsAndNanWithoutSign) {
    EXPECT_EQ(koML::formatFigure(1.0), "1.000000");
    EXPECT_EQ(koML::formatFigure(0.1234567), "0.123457");
    EXPECT_EQ(koML::formatFigure(std::numeric_limits<double>::quiet_NaN()), "nan");
    // A NaN with its sign bit set still prints as plain "nan".
    EXPECT_EQ(koML::formatFigure(-std::numeric_limits<double>::quiet_NaN()), "nan");
}

} // namespace
