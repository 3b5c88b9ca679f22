#include "learning/RocAuc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using koML::tBoolEvaluation;

float rocAuc(std::vector<tBoolEvaluation> evaluations) {
    return koML::BoolEvaluationsToRocAuc<16u>().exec(std::move(evaluations));
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct tRocAucCase {
    const char* name;
    std::vector<tBoolEvaluation> evaluations;
    float expected;
};

TEST(RocAucTest, CountsPairsWhereTheNegativeScoresLower) {
    const std::vector<tRocAucCase> cases = {
        {"two of each, separated", {{false, 0.1f}, {true, 0.4f}, {false, 0.35f}, {true, 0.8f}}, 1.0f},
        {"reversed", {{false, 0.9f}, {true, 0.2f}}, 0.0f},
        {"three positives above one negative", {{true, 0.7f}, {false, 0.1f}, {true, 0.5f}, {true, 0.9f}}, 1.0f},
        {"one pair in order of two", {{true, 0.6f}, {false, 0.5f}, {false, 0.7f}, {true, 0.4f}}, 0.25f},
        // A tie counts one half, whatever order the sort leaves the two rows in.
        {"tie", {{false, 0.5f}, {true, 0.5f}}, 0.5f},
        {"ties within runs", {{true, 0.5f}, {false, 0.5f}, {false, 0.2f}, {true, 0.5f}, {false, 0.9f}}, 0.5f},
        // Not defined without a positive or without a negative row (left out of the class mean).
        {"empty", {}, nan},
        {"only negatives", {{false, 0.2f}, {false, 0.4f}}, nan},
        {"only positives", {{true, 0.2f}, {true, 0.4f}}, nan},
        // A NaN score ranks below every number; two NaN scores tie.
        {"NaN score", {{true, nan}, {false, 0.1f}, {true, 0.3f}}, 0.5f},
        {"NaN scores tie", {{true, nan}, {false, nan}}, 0.5f},
    };
    for (const tRocAucCase& c : cases) {
        const float result = rocAuc(c.evaluations);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(result)) << c.name << ": " << result;
        } else {
            EXPECT_FLOAT_EQ(result, c.expected) << c.name;
        }
    }
}

TEST(RocAucTest, EqualScoresGiveOneHalfForEveryArrangement) {
    std::vector<tBoolEvaluation> evaluations;
    for (int i = 0; i < 5000; ++i) evaluations.push_back({i % 3 == 0, 0.25f});
    EXPECT_FLOAT_EQ(rocAuc(evaluations), 0.5f);
}

// Beyond 2^24 pairs and rows, single-precision counters would round; these stay exact.
TEST(RocAucTest, StaysExactForMillionsOfRows) {
    const std::size_t m = 2'000'000; // negative, positive, negative, positive, ... by rising score
    std::vector<tBoolEvaluation> evaluations(2 * m);
    for (std::size_t i = 0; i < 2 * m; ++i) {
        evaluations[i] = {i % 2 == 1, static_cast<float>(i) / static_cast<float>(2 * m)};
    }
    // Positive j (from 0) beats j + 1 negatives: m (m + 1) / 2 pairs out of m * m.
    const double expected = static_cast<double>(m + 1) / static_cast<double>(2 * m);
    EXPECT_FLOAT_EQ(rocAuc(std::move(evaluations)), static_cast<float>(expected));
}

} // namespace
