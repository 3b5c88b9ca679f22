/*
 * Tests how one-vs-rest and one-vs-one reductions merge the class weights of two-class sub-models
 * into one distribution and prediction. The sub-models are fixed classifiers that return the same
 * weights for any instance, so each case traces its answers straight to the expected distribution,
 * winner and confidence. One-vs-rest gives class i the entry 1 of sub-model i; one-vs-one adds
 * pair votes in triangular order. Damaged inputs with short answers or missing pairs must read
 * nothing out of range.
 */
#include "ClassifierTestSupport.h"
#include "classifiers/OvoForestClassifier.h"
#include "classifiers/OvrForestClassifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace tovanTest;

// A two-class classifier that always answers with the same class weights.
class FixedClassifier : public koML::Classifier<bool> {
public:
    // Built with an empty feature table, since its answer never reads the instance; predict goes
    // through the shared prediction rule.
    explicit FixedClassifier(std::vector<float> answer)
        : koML::Classifier<bool>(std::make_unique<koML::tFeatureTable>()), answer(std::move(answer)) {}
    std::pair<bool, float> predict(const koML::tInstance& instance) const override {
        return koML::predictFromDistribution<bool>(getDistribution(instance));
    }
    koML::tClassWeights getDistribution(const koML::tInstance&) const override { return weights(answer); }

private:
    std::vector<float> answer;
};

std::vector<std::unique_ptr<koML::Classifier<bool>>> fixed(std::vector<std::vector<float>> answers) {
    std::vector<std::unique_ptr<koML::Classifier<bool>>> result;
    for (auto& answer : answers) result.push_back(std::make_unique<FixedClassifier>(std::move(answer)));
    return result;
}

// Typed fixture that builds both reductions from lists of fixed answers over one feature's table.
template <class T>
class Reduction : public ::testing::Test {
protected:
    std::unique_ptr<koML::Classifier<T>> ovr(std::vector<std::vector<float>> answers) {
        return koML::makeOvrForestClassifier<T>(feature.table(), fixed(std::move(answers)));
    }
    std::unique_ptr<koML::Classifier<T>> ovo(std::uint64_t dimension, std::vector<std::vector<float>> answers) {
        return koML::makeOvoForestClassifier<T>(feature.table(),
                                                koML::tPairwiseClassifiers{dimension, fixed(std::move(answers))});
    }
    tOneFeature feature;
};
TYPED_TEST_SUITE(Reduction, LabelTypes);

struct tReductionCase {
    std::vector<std::vector<float>> answers;
    std::vector<float> distribution;
    std::size_t winner;
    float confidence; // NaN: must be NaN
};

// Checks the distribution, label and confidence for instance 0; a NaN expectation requires a NaN
// confidence.
void expectCase(const auto& classifier, const tReductionCase& c, auto expectedLabel) {
    const std::string what = ::testing::PrintToString(c.answers);
    EXPECT_EQ(toVector(classifier->getDistribution(instance(0))), c.distribution) << what;
    const auto [label, confidence] = classifier->predict(instance(0));
    EXPECT_EQ(label, expectedLabel) << what;
    if (std::isnan(c.confidence)) {
        EXPECT_TRUE(std::isnan(confidence)) << what;
    } else {
        EXPECT_FLOAT_EQ(confidence, c.confidence) << what;
    }
}

// First case: the entries 1 of (5,1), (2,3), (4,3) give (1, 3, 3); class 1 is the first maximum,
// with confidence 3 / 7.
TYPED_TEST(Reduction, OneVsRestTakesEachClassifiersTrueWeight) {
    const float nan = std::nanf("");
    // In the fourth case the one-entry answer (2) has no entry 1, so class 1 gets 0.
    const tReductionCase cases[] = {
        {{{5, 1}, {2, 3}, {4, 3}}, {1, 3, 3}, 1, 3.0f / 7.0f},
        {{{9, 1}, {0, 1}}, {1, 1}, 0, 0.5f},     // entry 0 has no influence
        {{{9, 0}, {3, 0}}, {0, 0}, 0, nan},      // no positive true weight
        {{{1, 0}, {2}, {0, 2}}, {0, 0, 2}, 2, 1.0f}, // no true entry: votes nothing
        {{}, {}, 0, nan},                        // no class at all
    };
    for (const tReductionCase& c : cases) expectCase(this->ovr(c.answers), c, koML::labelOfClass<TypeParam>(c.winner));
}

// First case traced: (1,0) with (1,3) gives class 1 +1 and class 0 +3; (2,0) with (2,2) gives +2
// each; (2,1) with (4,1) gives class 2 +4 and class 1 +1, totalling (5, 2, 6), so class 2 wins
// with 6 / 13.
TYPED_TEST(Reduction, OneVsOneAddsPairVotesInTriangularOrder) {
    const float nan = std::nanf("");
    // Pairs in the order (1,0), (2,0), (2,1): entry 0 votes for the higher class, entry 1 the lower.
    const tReductionCase cases[] = {
        {{{1, 3}, {2, 2}, {4, 1}}, {5, 2, 6}, 2, 6.0f / 13.0f},
        {{{1, 3}}, {3, 1}, 0, 0.75f},
        {{{2, 2}}, {2, 2}, 0, 0.5f}, // equal totals: the lower class wins
        {{}, {0}, 0, nan},           // one class, no pairs
    };
    for (const tReductionCase& c : cases) {
        // The class count is taken from the expected distribution's length.
        const std::uint64_t dimension = c.distribution.size();
        expectCase(this->ovo(dimension, c.answers), c, koML::labelOfClass<TypeParam>(c.winner));
    }
}

// Pair (1,0) with (1,3) adds 1 to class 1 and 3 to class 0; pair (2,0) with (2) adds 2 to class 2
// only; class 3 stays 0.
TYPED_TEST(Reduction, OneVsOneWithMissingPairsOrEntriesReadsNothingOutOfRange) {
    // Dimension 4 needs 6 pairs; a damaged model with 2 (one of them one-entry) votes what it has.
    auto classifier = this->ovo(4, {{1, 3}, {2}});
    EXPECT_EQ(toVector(classifier->getDistribution(instance(0))), (std::vector<float>{3, 1, 2, 0}));
}

} // namespace
