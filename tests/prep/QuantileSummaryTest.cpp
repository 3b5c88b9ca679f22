/*
 * Checks the quantile summary on fixed inputs. add collects values and flush merges them into
 * (value, weight) centroids; percentiles, quantile and mean read the merged result, along with
 * minimum and maximum. Each test calls flush before reading anything. The expected figures are
 * exact doubles for these inputs, so any change to merging or interpolation shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "prep/QuantileSummary.h"

using koPrep::tQuantileSummary;

TEST(QuantileSummary, IntegersOneToHundredGiveTheWorkedFigures) {
    tQuantileSummary summary;
    for (int i = 100; i >= 1; --i) // arrival order does not matter below one buffer
        summary.add(i);
    summary.flush();
    // All 100 distinct values stay separate centroids.
    EXPECT_EQ(summary.centroids.size(), 100u);
    std::vector<double> q = summary.percentiles();
    // percentiles gives the 1st to the 99th, so 99 values.
    ASSERT_EQ(q.size(), 99u);
    EXPECT_DOUBLE_EQ(q[0], 1.0); // the first centroid's own weight places it at the minimum
    EXPECT_DOUBLE_EQ(q[1], 2.4999999552965164);
    EXPECT_DOUBLE_EQ(q[2], 3.4999999329447746);
    EXPECT_DOUBLE_EQ(q[49], 50.49998211860657);
    EXPECT_DOUBLE_EQ(q[98], 99.49993538856506);
    EXPECT_DOUBLE_EQ(summary.mean(), 50.5);
}

TEST(QuantileSummary, IntegersOneToTwentyThousandMergeIntoTheWorkedCentroids) {
    tQuantileSummary summary;
    for (int i = 1; i <= 20000; ++i)
        summary.add(i);
    summary.flush();
    // 20000 values merge into 1308 centroids, yet the first five, at the low tail, stay single
    // values of weight one.
    ASSERT_EQ(summary.centroids.size(), 1308u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(summary.centroids[i].first, i + 1.0);
        EXPECT_EQ(summary.centroids[i].second, 1.0);
    }
    std::vector<double> q = summary.percentiles();
    EXPECT_DOUBLE_EQ(q[0], 200.49999552965164);
    EXPECT_DOUBLE_EQ(q[49], 10000.496423721313);
    EXPECT_DOUBLE_EQ(q[98], 19800.487077713013);
    EXPECT_DOUBLE_EQ(summary.mean(), 10000.5);
    EXPECT_EQ(summary.minimum, 1.0);
    EXPECT_EQ(summary.maximum, 20000.0);
}

TEST(QuantileSummary, EqualValuesJoinOneCentroidWhateverTheLimit) {
    tQuantileSummary summary;
    for (int i = 0; i < 10; ++i)
        summary.add(5.0);
    summary.flush();
    ASSERT_EQ(summary.centroids.size(), 1u);
    EXPECT_EQ(summary.centroids[0], std::make_pair(5.0, 10.0));
    for (double q : summary.percentiles())
        EXPECT_EQ(q, 5.0);
    EXPECT_EQ(summary.mean(), 5.0);
}

// With only negatives, the maximum is expected to be the largest of them, -3.5, rather than zero.
TEST(QuantileSummary, NegativeValuesOnlyKeepTheirLargestAsMaximum) {
    tQuantileSummary summary;
    for (double v : {-7.0, -3.5, -12.0})
        summary.add(v);
    summary.flush();
    EXPECT_EQ(summary.maximum, -3.5);
    EXPECT_EQ(summary.minimum, -12.0);
}

TEST(QuantileSummary, HugeValuesOfBothSignsGiveFiniteFigures) {
    tQuantileSummary summary;
    const double big = std::numeric_limits<double>::max();
    // Adding the largest double to itself overflows to infinity; alternating it with its negative,
    // the mean and each percentile are still expected finite.
    for (int i = 0; i < 20000; ++i)
        summary.add(i % 2 == 0 ? big : -big);
    summary.flush();
    EXPECT_TRUE(std::isfinite(summary.mean()));
    for (double q : summary.percentiles())
        EXPECT_TRUE(std::isfinite(q));
}

TEST(QuantileSummary, EmptyAndSingleSummariesAnswerPlainly) {
    tQuantileSummary empty;
    empty.flush();
    // An empty summary answers 0.0 at the median.
    EXPECT_EQ(empty.quantile(0.5f), 0.0);
    tQuantileSummary single;
    single.add(3.25);
    single.flush();
    // A single value is both the 1st and the 99th percentile.
    EXPECT_EQ(single.quantile(0.01f), 3.25);
    EXPECT_EQ(single.quantile(0.99f), 3.25);
}
