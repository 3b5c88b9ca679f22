/*
 * Tests the particle-swarm forest grower from its JSON factory through to the classifier it
 * returns. Each test builds a tMixedProblem, takes a labeled view of it, and calls
 * PsoForest::getClassifier on that view. It then casts the result to HighForestClassifier and
 * walks each tree's leaves with leavesOf. The cases cover the settings the factory reads, repeated
 * calls, sampling zero, progress output, refusal of unbounded numerical features, and accuracy on
 * held-out rows.
 */
#include "SwarmTestSupport.h"
#include "classifiers/ClassifierTestSupport.h"
#include "core/DataSet.h"
#include "forests/swarm/HighForestClassifier.h"
#include "forests/swarm/PsoForest.h"
#include "learners/GrowerFactory.h"
#include "learners/LearnerSettings.h"
#include "learners/LearnersTestSupport.h"
#include "support/CaptureStdout.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using koML::HighForestClassifier;
using koML::PsoForest;
using swarmTest::leavesOf;
using swarmTest::tMixedProblem;
using tovanTest::changedSettings;

// Deep-copies the settings into the new document's allocator under "grower-settings", so the read
// never points into the caller's document.
template <class T, unsigned N, bool V>
std::unique_ptr<koML::IClassifierGrower<T>> build(const rapidjson::Value& settings) {
    rapidjson::Document learner;
    learner.SetObject();
    learner.AddMember("grower-settings", rapidjson::Value(settings, learner.GetAllocator()), learner.GetAllocator());
    return koML::makeClassifierGrower<T, N, V>(koML::readClassificationGrowerSettings(learner, 4));
}

TEST(PsoForest, TheFactoryBuildsItWhateverTheTreeType) {
    // One real and one unknown tree type: the factory must still build a PsoForest from the other
    // settings in both cases.
    for (const char* tree : {"\"GreedyNarrow1D\"", "\"NoSuchTree\""}) {
        const auto settings = changedSettings(tovanTest::baseGrowerSettings,
                                              {{"tree-settings", "type", tree},
                                               {"forest-settings", "type", "\"PsoForest\""},
                                               {"forest-settings", "oob-proportion", "7.5"}});
        const auto grower = build<unsigned short, 16u, true>(settings);
        // A reference dynamic_cast throws std::bad_cast if the factory built another grower type,
        // so a wrong type fails the test here.
        const auto& forest = dynamic_cast<const PsoForest<unsigned short, 16u, true>&>(*grower);
        EXPECT_EQ(forest.settings.numberOfTrees, 4u);
        EXPECT_EQ(forest.settings.samplingProportion, 0.7f);
        // The out-of-bag proportion 7.5 lies outside [0, 1] but is stored exactly as given.
        EXPECT_EQ(forest.settings.oobProportion, 7.5f);
        EXPECT_EQ(forest.treeGrower.settings.maxDepth, 5u);
        EXPECT_EQ(forest.treeGrower.settings.desiredLeafSize, 2u);
        EXPECT_EQ(forest.treeGrower.settings.featureProportion, 0.3f);
        // The same settings must also build for a bool label at concurrency 1 without exact sums;
        // a pointer cast yields nullptr on a mismatch.
        EXPECT_NE((dynamic_cast<PsoForest<bool, 1u, false>*>(build<bool, 1u, false>(settings).get())), nullptr);
    }
}

// n trees of weight 1 in a HighForestClassifier over the view's inputs; the view is only read.
template <unsigned N>
void growsTheForest() {
    tMixedProblem mixed(200);
    mixed.output<unsigned char>(3);
    const auto view = mixed.problem.view<unsigned char>();
    const std::vector<float> classWeights(view->classWeights(), view->classWeights() + 3);
    // Seven trees with sampling proportion 0.5; each tree has max depth 4, desired leaf size 2 and
    // every feature available.
    PsoForest<unsigned char, N, false> grower({7, 0.5f, 0.0f}, {4, 2, 1.0f});
    for (int call = 0; call < 2; ++call) { // calls are independent
        const auto classifier = grower.getClassifier(*view);
        const auto& forest = dynamic_cast<const HighForestClassifier<unsigned char>&>(*classifier);
        ASSERT_EQ(forest.trees.size(), 7u);
        for (const koML::tWeightedBoxTree& tree : forest.trees) {
            EXPECT_EQ(tree.weight, 1.0f);
            float total = 0.0f;
            for (const auto& [leaf, depth] : leavesOf(*tree.root))
                for (std::size_t c = 0; c < 3; ++c) total += leaf->classWeights[c];
            EXPECT_GT(total, 0.0f);
            // With 200 rows of weight 1, a sampling proportion of 0.5 keeps a tree's leaf total
            // well under 200.
            EXPECT_LT(total, 200.0f); // each tree sees about half the rows
        }
        EXPECT_EQ(forest.features->names, (std::vector<std::string>{"f0", "f1", "f2", "f3"}));
    }
    // The two calls must leave the view's rows and class weights exactly as they were.
    EXPECT_EQ(view->size(), 200u);
    EXPECT_EQ(std::vector<float>(view->classWeights(), view->classWeights() + 3), classWeights);
}

TEST(PsoForest, GrowsItsTreesAtConcurrency1And16) {
    growsTheForest<1u>();
    growsTheForest<16u>();
}

TEST(PsoForest, SamplingProportionZeroGrowsLeavesOfZeros) {
    tMixedProblem mixed(50);
    mixed.output<unsigned char>(3);
    // With a sampling proportion of 0, no row reaches any tree, so each root stays a single leaf.
    PsoForest<unsigned char, 16u, false> grower({5, 0.0f, 0.0f}, {8, 1, 1.0f});
    const auto classifier = grower.getClassifier(*mixed.problem.view<unsigned char>());
    const auto& forest = dynamic_cast<const HighForestClassifier<unsigned char>&>(*classifier);
    ASSERT_EQ(forest.trees.size(), 5u);
    for (const koML::tWeightedBoxTree& tree : forest.trees) {
        // Alternative 2 of the node variant is the leaf.
        ASSERT_EQ(tree.root->index(), 2u);
        const koML::tClassificationLeaf& leaf = std::get<2>(*tree.root);
        EXPECT_EQ(std::vector<float>(leaf.classWeights.get(), leaf.classWeights.get() + 3), (std::vector<float>{0, 0, 0}));
    }
}

TEST(PsoForest, TheProgressBarEndsOnce) {
    tMixedProblem mixed(60);
    mixed.output<bool>(2);
    tovanTest::CaptureStdout capture;
    PsoForest<bool, 16u, true> grower({6, 1.0f, 0.0f}, {3, 2, 1.0f});
    (void)grower.getClassifier(*mixed.problem.view<bool>());
    const std::string output = capture.text();
    // The first "(" in the output must open "(0.00%)", so the empty bar is printed before any
    // other.
    EXPECT_EQ(output.find("(0.00%)"), output.find("(")) << output; // the empty bar comes first
    const std::size_t full = output.find("(100.00%)\n");
    ASSERT_NE(full, std::string::npos) << output;
    // Searching again just past the first full bar must find no second one.
    EXPECT_EQ(output.find("(100.00%)", full + 1), std::string::npos) << output;
}

TEST(PsoForest, ANumericalFeatureWithoutBoundsIsRefused) {
    greedyTest::tProblem problem(4);
    // Empty tBounds give the numerical attribute no minimum or maximum.
    problem.input<float>(koML::makeNumericalAttribute[koML::dataTypeF32]("x", koML::tBounds{}), {1, 2, 3, 4});
    problem.output<unsigned char>(2, {0, 0, 1, 1});
    PsoForest<unsigned char, 16u, false> grower({2, 1.0f, 0.0f}, {4, 1, 1.0f});
    EXPECT_EXIT_MESSAGE(grower.getClassifier(*problem.view<unsigned char>()),
                        "PsoForest needs the bounds of every numerical input feature; the metadata gives none for: f0");
}

// A run at concurrency 1 repeats under the test seam: on the separable problem the forest labels
// the held-out rows as x decides them.
TEST(PsoForest, LearnsTheSeparableProblem) {
    // The fixed seed together with concurrency 1 makes the forest the same on every run.
    koML::testing::seedThreadRandom(3);
    tMixedProblem mixed(400);
    mixed.output<unsigned char>(3);
    auto training = std::make_unique<koML::LabeledDataSet<unsigned char>>(&mixed.problem.io);
    // Rows 0 to 299 train with weight 1; rows 300 to 399 are held out for scoring.
    for (std::size_t r = 0; r < 300; ++r) training->addRow(r, 1.0f);
    PsoForest<unsigned char, 1u, false> grower({10, 1.0f, 0.0f}, {16, 1, 1.0f});
    const auto classifier = grower.getClassifier(*training);
    std::size_t correct = 0;
    for (std::size_t r = 300; r < 400; ++r)
        correct += classifier->predict(koML::readInstance(mixed.problem.io.inputs, r)).first == mixed.labels[r];
    // At least 95 of the 100 held-out rows must match their labels.
    EXPECT_GE(correct, 95u);
}

} // namespace
