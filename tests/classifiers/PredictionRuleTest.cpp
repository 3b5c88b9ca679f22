#include "ClassifierTestSupport.h"
#include "classifiers/Classifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace tovanTest;

template <class T>
class PredictionRule : public ::testing::Test {};
TYPED_TEST_SUITE(PredictionRule, LabelTypes);

struct tRuleCase {
    std::vector<float> distribution;
    std::size_t winner;
    float confidence; // NaN: the confidence must be NaN
};

TYPED_TEST(PredictionRule, FirstMaximumAboveZeroWinsAndConfidenceIsItsShare) {
    const float nan = std::nanf("");
    const tRuleCase cases[] = {
        {{2, 2, 1}, 0, 0.4f},          // the first of equal maxima
        {{0, 3}, 1, 1.0f},
        {{1, 5, 5}, 1, 5.0f / 11.0f},
        {{0, 0, 0}, 0, nan},           // 0 / 0
        {{-1, -2}, 0, 0.0f},           // no positive entry: index 0, 0 over a negative sum
        {{0, 0, 0, 0, 0, 1}, 5, 1.0f}, // index 5 (true for bool)
        {{}, 0, nan},                  // an empty distribution is never read out of range
        {{3}, 0, 1.0f},
    };
    for (const tRuleCase& c : cases) {
        const auto [label, confidence] = koML::predictFromDistribution<TypeParam>(weights(c.distribution));
        EXPECT_EQ(label, koML::labelOfClass<TypeParam>(c.winner)) << ::testing::PrintToString(c.distribution);
        if (std::isnan(c.confidence)) {
            EXPECT_TRUE(std::isnan(confidence)) << ::testing::PrintToString(c.distribution);
        } else {
            EXPECT_FLOAT_EQ(confidence, c.confidence) << ::testing::PrintToString(c.distribution);
        }
    }
}

} // namespace
