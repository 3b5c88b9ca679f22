/*
 * Tests the forest classifier's arithmetic for every label type: its distribution adds each tree's
 * leaf scaled by that tree's weight, a true split test leads to the second child, leaves of other
 * lengths and splits beyond the instance stay in range, and an empty forest is refused. The
 * single-tree classifier is checked to answer with its leaf unweighted. The last test judges tree
 * weights before prediction, for forests held as trees or only in compiled form, and for
 * one-vs-rest and one-vs-one reductions built from such forests, including the exact reason
 * strings.
 */
#include "ClassifierTestSupport.h"
#include "classifiers/ForestClassifier.h"
#include "classifiers/OvoForestClassifier.h"
#include "classifiers/OvrForestClassifier.h"
#include "classifiers/TreeClassifier.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using namespace tovanTest;
using koML::tWeightedClassificationTree;

// Typed fixture with one input feature; every forest it builds uses that feature's table.
template <class T>
class ForestArithmetic : public ::testing::Test {
protected:
    std::unique_ptr<koML::Classifier<T>> forest(std::vector<tWeightedClassificationTree> trees) {
        return koML::makeForestClassifier<T>(feature.table(), std::move(trees));
    }
    tOneFeature feature;
};
TYPED_TEST_SUITE(ForestArithmetic, LabelTypes);

// Starts a tree list holding one tree, so that tests can push further trees after it.
std::vector<tWeightedClassificationTree> trees(std::unique_ptr<koML::tClassificationNode> a, float wa) {
    std::vector<tWeightedClassificationTree> result;
    result.push_back({std::move(a), wa});
    return result;
}

// The leaf (3, 1) times 0.5 gives (1.5, 0.5); class 0 wins with confidence 1.5 / 2 = 0.75.
TYPED_TEST(ForestArithmetic, OneTreeScalesItsLeafByItsWeight) {
    auto classifier = this->forest(trees(leaf({3, 1}), 0.5f));
    EXPECT_EQ(toVector(classifier->getDistribution(instance(1))), (std::vector<float>{1.5f, 0.5f}));
    const auto [label, confidence] = classifier->predict(instance(1));
    EXPECT_EQ(label, koML::labelOfClass<TypeParam>(0));
    EXPECT_FLOAT_EQ(confidence, 0.75f);
}

// (1, 0) * 1 + (0, 1) * 2 = (1, 2), so class 1 wins with 2 / 3.
TYPED_TEST(ForestArithmetic, TreesAddTheirWeightedLeavesInOrder) {
    auto list = trees(leaf({1, 0}), 1.0f);
    list.push_back({leaf({0, 1}), 2.0f});
    auto classifier = this->forest(std::move(list));
    EXPECT_EQ(toVector(classifier->getDistribution(instance(1))), (std::vector<float>{1, 2}));
    const auto [label, confidence] = classifier->predict(instance(1));
    EXPECT_EQ(label, koML::labelOfClass<TypeParam>(1));
    EXPECT_FLOAT_EQ(confidence, 2.0f / 3.0f);
}

// The value 5 equals the threshold and still goes to the second child, which shows the test is x
// >= 5.
TYPED_TEST(ForestArithmetic, TrueTestLeadsToTheSecondChild) {
    // x >= 5 goes to the second child.
    auto classifier = this->forest(trees(split(0, 5.0f, leaf({4, 0}), leaf({0, 4})), 1.0f));
    EXPECT_EQ(toVector(classifier->getDistribution(instance(7))), (std::vector<float>{0, 4}));
    EXPECT_EQ(toVector(classifier->getDistribution(instance(5))), (std::vector<float>{0, 4}));
    EXPECT_EQ(toVector(classifier->getDistribution(instance(2))), (std::vector<float>{4, 0}));
}

// The traced sum is (1,1) + (1,1) + (1) = (3, 2): the third entry of the long leaf is dropped and
// the short leaf adds only to entry 0.
TYPED_TEST(ForestArithmetic, LeavesOfOtherLengthsAddOnlyWhatBothHold) {
    // A damaged forest: a longer or shorter leaf never reads or writes out of range.
    auto list = trees(leaf({1, 1}), 1.0f);
    list.push_back({leaf({1, 1, 1}), 1.0f});
    list.push_back({leaf({1}), 1.0f});
    auto classifier = this->forest(std::move(list));
    EXPECT_EQ(toVector(classifier->getDistribution(instance(1))), (std::vector<float>{3, 2}));
}

// The split reads feature 3 while the instance holds a single value, so getDistribution must throw
// out_of_range.
TYPED_TEST(ForestArithmetic, ASplitBeyondTheInstanceRaisesInsteadOfReadingOutOfRange) {
    auto classifier = this->forest(trees(split(3, 5.0f, leaf({1, 0}), leaf({0, 1})), 1.0f));
    EXPECT_THROW(classifier->getDistribution(instance(1)), std::out_of_range);
}

// An empty tree list must end the run with this message rather than build a classifier.
TYPED_TEST(ForestArithmetic, AForestWithoutTreesIsRefused) {
    EXPECT_EXIT_MESSAGE(this->forest({}), "A forest classifier needs at least one tree.");
}

// The leaf (1, 3) comes back unscaled; class 1 wins with 3 / 4.
TYPED_TEST(ForestArithmetic, TreeClassifierAnswersWithItsLeafUnweighted) {
    koML::TreeClassifier<TypeParam> tree(this->feature.table(), leaf({1, 3}));
    EXPECT_EQ(toVector(tree.getDistribution(instance(1))), (std::vector<float>{1, 3}));
    const auto [label, confidence] = tree.predict(instance(1));
    EXPECT_EQ(label, koML::labelOfClass<TypeParam>(1));
    EXPECT_FLOAT_EQ(confidence, 0.75f);

    // An all-zero leaf gives label 0 and confidence 0 / 0, which is NaN.
    koML::TreeClassifier<TypeParam> zeros(this->feature.table(), leaf({0, 0}));
    EXPECT_EQ(zeros.predict(instance(1)).first, koML::labelOfClass<TypeParam>(0));
    EXPECT_TRUE(std::isnan(zeros.predict(instance(1)).second));
}

// With its root moved out, the classifier gives an empty distribution and label 0.
TYPED_TEST(ForestArithmetic, TreeClassifierWithoutItsRootClassifiesNothing) {
    auto tree = std::make_unique<koML::TreeClassifier<TypeParam>>(this->feature.table(), leaf({1, 3}));
    std::unique_ptr<koML::tClassificationNode> kept = std::move(tree->root);
    EXPECT_EQ(tree->getDistribution(instance(1)).size(), 0u);
    EXPECT_EQ(tree->predict(instance(1)).first, koML::labelOfClass<TypeParam>(0));
    tree.reset();
    // The moved tree is intact after the classifier is gone.
    EXPECT_EQ(std::get<2>(*kept).classWeights[1], 3.0f);
}

// A tree weight that is not a finite number (NaN, an infinity) makes a forest unfit to predict, and
// is judged before the sum; tree weights that sum to 0 (all 0, or cancelling out) leave it without
// total weight; a negative total is a total. The forest is judged alike whether it holds its trees
// or their compiled form alone. A one-vs-rest or one-vs-one model adds its sub-models' raw class
// weights: one sub-model whose weights are not all numbers is enough to refuse it, but it lacks
// total weight only when none of its sub-models has any (an absent one has none), and one without
// sub-models is not judged.
TEST(TotalWeight, ForestsAndReductionsWithoutTotalWeight) {
    using koML::tWeightFault;
    using tSubs = std::vector<std::unique_ptr<koML::Classifier<bool>>>;
    // Each weight list becomes one tree of leaf (1, 1) per weight, so only the weights decide the
    // judgement.
    const tOneFeature feature;
    const auto weighted = [](const std::vector<float>& weights) {
        std::vector<tWeightedClassificationTree> list;
        for (float weight : weights) list.push_back({leaf({1, 1}), weight});
        return list;
    };
    const auto boolForest = [&](const std::vector<float>& weights) {
        return koML::makeForestClassifier<bool>(feature.table(), weighted(weights));
    };
    // The fold expression pushes the arguments in order; nullptr stands for an absent sub-model.
    const auto subs = [](auto... forests) {
        tSubs list;
        (list.push_back(std::move(forests)), ...);
        return list;
    };
    const auto ovr = [&](tSubs list) {
        return koML::makeOvrForestClassifier<unsigned char>(feature.table(), std::move(list));
    };
    // The dimension is the class count of a one-vs-one model; 3 classes take 3 pairs and 2 classes
    // take 1.
    const auto ovo = [&](std::uint64_t dimension, tSubs list) {
        return koML::makeOvoForestClassifier<unsigned char>(feature.table(),
                                                            koML::tPairwiseClassifiers{dimension, std::move(list)});
    };
    const auto fault = [](const auto& classifier) { return classifier->judgeWeightsForPrediction().fault; };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Traced cases: (2, -1, -1) sums to 0 and has no total weight; (-1, -1) sums to -2, which
    // counts as a total; (inf, -inf) would sum to NaN but is reported not finite, because
    // finiteness is judged first.
    const struct {
        std::vector<float> weights;
        tWeightFault fault;
    } cases[] = {{{0, 0, 0}, tWeightFault::noTotalWeight},
                 {{2, -1, -1}, tWeightFault::noTotalWeight},
                 {{-0.0f}, tWeightFault::noTotalWeight},
                 {{-1, -1}, tWeightFault::none},
                 {{1, 0}, tWeightFault::none},
                 {{1e-30f}, tWeightFault::none},
                 {{nan, nan}, tWeightFault::notFinite},
                 {{0, nan}, tWeightFault::notFinite},
                 {{1, -inf}, tWeightFault::notFinite},
                 {{inf, -inf}, tWeightFault::notFinite}};
    for (const auto& c : cases) {
        const std::string what = ::testing::PrintToString(c.weights);
        const koML::tWeightJudgement judgement = boolForest(c.weights)->judgeWeightsForPrediction();
        EXPECT_EQ(judgement.fault, c.fault) << what;
        // The reason string must match the fault: the not-finite reason, the no-total-weight
        // reason, or empty when there is no fault.
        EXPECT_EQ(judgement.why, c.fault == tWeightFault::notFinite      ? koML::notFiniteWeightReason()
                                 : c.fault == tWeightFault::noTotalWeight ? koML::noTotalWeightReason
                                                                          : "")
            << what;
        const std::vector<tWeightedClassificationTree> trees = weighted(c.weights);
        // The same trees compiled and handed over without the tree list must be judged the same.
        koML::ForestClassifier<bool> compiledAlone(feature.table(),
                                                   koML::tCompiledForest::compile(*feature.table(), trees));
        EXPECT_EQ(compiledAlone.judgeWeightsForPrediction().fault, c.fault) << what;

        // One sub-model with weight decides, whatever the others hold, unless one of them has a
        // weight that is not a number.
        const tWeightFault beside = c.fault == tWeightFault::notFinite ? c.fault : tWeightFault::none;
        // One-vs-rest over a forest of weight 1, the case's forest and an absent sub-model.
        EXPECT_EQ(fault(ovr(subs(boolForest({1}), boolForest(c.weights), nullptr))), beside) << what;
        EXPECT_EQ(fault(ovo(3, subs(boolForest(c.weights), boolForest(c.weights), boolForest({1})))), beside) << what;
        // With no other sub-model of weight the reduction stands or falls with this one.
        EXPECT_EQ(fault(ovr(subs(boolForest({0}), boolForest(c.weights), nullptr))), c.fault) << what;
        // Dimension 2 has a single pair, so the one sub-model decides alone.
        EXPECT_EQ(fault(ovo(2, subs(boolForest(c.weights)))), c.fault) << what;
        // A reduction held as a sub-model is judged by the same rule.
        tSubs inner = subs(boolForest({0}), boolForest(c.weights));
        EXPECT_EQ(fault(ovr(subs(koML::makeOvrForestClassifier<bool>(feature.table(), std::move(inner))))), c.fault)
            << what;
    }
    // Expected reason when the only present sub-model sums to 0 and the other is absent.
    EXPECT_EQ(ovr(subs(boolForest({0}), nullptr))->judgeWeightsForPrediction().why,
              "the \"weight\" values of \"trees\" sum to 0 in every one-vs-rest sub-model (an absent \"weight\" counts "
              "as 0); a one-vs-rest model none of whose sub-models has total weight predicts nothing.");
    EXPECT_EQ(ovo(3, subs(boolForest({0}), boolForest({2, -2}), nullptr))->judgeWeightsForPrediction().why,
              "the \"weight\" values of \"trees\" sum to 0 in every one-vs-one sub-model (an absent \"weight\" counts "
              "as 0); a one-vs-one model none of whose sub-models has total weight predicts nothing.");
    // The middle of every not-finite reason, shared by the forest, one-vs-rest and one-vs-one
    // messages below.
    const std::string cause = ": \"EaForest\" weighs each tree by its accuracy on its training rows, which is 0 / 0 "
                              "when there are none, as for a pair of classes without training rows in a one-vs-one "
                              "model; ";
    EXPECT_EQ(boolForest({nan})->judgeWeightsForPrediction().why,
              "a \"weight\" value of \"trees\" is not a number (NaN or infinite)" + cause +
                  "a forest with such a weight predicts NaN for every row.");
    EXPECT_EQ(ovr(subs(boolForest({1}), boolForest({nan})))->judgeWeightsForPrediction().why,
              "a \"weight\" value of \"trees\" is not a number (NaN or infinite) in a one-vs-rest sub-model" + cause +
                  "a one-vs-rest model with such a sub-model predicts NaN for every row.");
    EXPECT_EQ(ovo(3, subs(boolForest({0}), boolForest({inf}), nullptr))->judgeWeightsForPrediction().why,
              "a \"weight\" value of \"trees\" is not a number (NaN or infinite) in a one-vs-one sub-model" + cause +
                  "a one-vs-one model with such a sub-model predicts NaN for every row.");
    // Reductions without sub-models report no fault.
    EXPECT_EQ(fault(ovr(tSubs())), tWeightFault::none);
    EXPECT_EQ(fault(ovo(1, tSubs())), tWeightFault::none);
}

} // namespace
