/*
 * Runs the evolutionary forest from start to finish on 200 noisy rows. getClassifier must return a
 * ForestClassifier whose trees are sorted by their own training accuracy, with a tree count
 * between the requested m and populationLimit(m). EaRun exposes the stages to test them
 * separately: the initial forest enters unscored, evaluatePopulation scores it, and each pass must
 * leave the population ranked and within its limit. Further tests cover the row weights held by
 * the initial trees, sampling of 0, repeatable seeded runs, verbose output, and refusing zero
 * trees.
 */
#include "EaTestSupport.h"
#include "classifiers/ClassifierTestSupport.h"
#include "classifiers/ForestClassifier.h"
#include "core/Random.h"
#include "forests/evolutionary/EaForest.h"
#include "growers/greedy/GreedyNarrow1D.h"
#include "support/CaptureStdout.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace eaTest;
namespace ea = koML::ea;

// 200 noisy rows: the class follows x (four bands) and the nominal code, with every tenth label
// drawn at random, so that trees differ in fitness.
template <class T>
tTwoFeatures<T> noisyBands() {
    // Bool labels allow only two classes.
    constexpr std::size_t classes = std::is_same_v<T, bool> ? 2 : 3;
    return randomRows<T>(200, classes, 53, [](float x, unsigned char code, std::mt19937_64& random) {
        // About one label in ten is drawn at random.
        if (random() % 10 == 0) return static_cast<std::size_t>(random() % classes);
        // Example with three classes: x = 6 is band 2, and code 3 adds 1, giving 3 % 3 = class 0.
        return (static_cast<std::size_t>(x / 2.5f) + (code == 3 ? 1 : 0)) % classes;
    });
}

template <class T, unsigned N, bool V>
koML::EaForest<T, N, V> eaForest(std::uint64_t trees, float sampling, std::uint64_t maxDepth = 6) {
    // Each forest gets its own greedy grower limited to `maxDepth`.
    return koML::EaForest<T, N, V>(koML::tForestSettings{trees, sampling, 0.3f},
                                   std::make_unique<koML::GreedyNarrow1D<T>>(koML::tTreeSettings{maxDepth, 4, 1.0f}));
}

template <class T>
class EaForests : public ::testing::Test {};
TYPED_TEST_SUITE(EaForests, tovanTest::LabelTypes);

// The forest's trees: valid, fittest first, each weighted by its own training accuracy.
template <class T>
void expectRankedForest(const koML::Classifier<T>& classifier, const koML::LabeledDataSet<T>& view, std::size_t low,
                        std::size_t high) {
    // A reference dynamic_cast throws if the classifier is not a forest, which fails the test.
    const auto& forest = dynamic_cast<const koML::ForestClassifier<T>&>(classifier);
    ASSERT_GE(forest.trees.size(), low);
    ASSERT_LE(forest.trees.size(), high);
    EXPECT_EQ(forest.features->names, (std::vector<std::string>{"f0", "f1"}));
    const ea::tFitnessRows<T> rows(view);
    for (std::size_t i = 0; i < forest.trees.size(); ++i) {
        const auto& tree = forest.trees[i];
        EXPECT_TRUE(isValidTree(tree.root.get(), 2, view.classCount()));
        // Each stored weight must be exactly the fitness recomputed for that tree on the training
        // view.
        EXPECT_EQ(tree.weight, rows.fitness(flat(*tree.root, rows.featureTable()))) << i;
        EXPECT_GE(tree.weight, 0.0f);
        EXPECT_LE(tree.weight, 1.0f);
        if (i > 0) {
            EXPECT_GE(forest.trees[i - 1].weight, tree.weight) << i;
        }
    }
}

TYPED_TEST(EaForests, SurvivorsAreRankedByTheirTrainingAccuracyAtConcurrencyOneAndSixteen) {
    using T = TypeParam;
    const auto data = noisyBands<T>();
    const auto view = data.problem.template view<T>();
    // The snapshot confirms that growing leaves the view unchanged.
    const tovanTest::tViewSnapshot<T> before(*view);
    // The initial size m and the limit 1.2 m bound the forest.
    const std::vector<std::pair<std::uint64_t, float>> runs{{1, 1.0f}, {2, 0.5f}, {5, 0.7f}, {10, 1.0f}};
    for (const auto& [trees, sampling] : runs) {
        // For example, 5 trees give a limit of 6 and 10 trees give 12.
        const std::uint64_t limit = ea::populationLimit(trees);
        expectRankedForest<T>(*eaForest<T, 1u, false>(trees, sampling).getClassifier(*view), *view, trees, limit);
        expectRankedForest<T>(*eaForest<T, 16u, false>(trees, sampling).getClassifier(*view), *view, trees, limit);
    }
    EXPECT_EQ(tovanTest::tViewSnapshot<T>(*view), before);
}

TYPED_TEST(EaForests, EveryPassKeepsThePopulationRankedAndWithinItsLimit) {
    using T = TypeParam;
    const auto data = noisyBands<T>();
    const auto view = data.problem.template view<T>();
    auto forest = eaForest<T, 16u, false>(10, 0.6f);
    // The run starts from the unscored initial forest. evaluatePopulation has to come before any
    // pass.
    koML::EaRun<T, 16u> run(*view, forest.growInitialForest(*view));
    ASSERT_EQ(run.population.size(), 10u);
    for (const auto& individual : run.population) EXPECT_EQ(individual.weight, ea::notEvaluated);
    // 12 is 10 × 1.2.
    EXPECT_EQ(run.limit, 12u);
    run.evaluatePopulation();
    ASSERT_EQ(run.population.size(), 10u);
    // Pass 0 checks the freshly scored population, then 30 passes follow.
    for (int pass = 0; pass <= 30; ++pass) {
        if (pass > 0) run.pass();
        ASSERT_GE(run.population.size(), 10u);
        ASSERT_LE(run.population.size(), 12u);
        for (std::size_t i = 0; i < run.population.size(); ++i) {
            ASSERT_NE(run.population[i].weight, ea::notEvaluated);
            ASSERT_TRUE(isValidTree(run.population[i].tree, 2, view->classCount()));
            if (i > 0) {
                ASSERT_GE(run.population[i - 1].weight, run.population[i].weight);
            }
        }
    }
}

// The class weights summed over a tree's leaves: the weighted rows the tree was grown on.
std::vector<float> leafTotals(const koML::tClassificationNode& root, std::size_t classes) {
    std::vector<float> totals(classes, 0.0f);
    for (const koML::tClassificationNode* node : preorder(root)) {
        // Alternative 2 of the node variant is a leaf. Splits add nothing.
        if (node->index() != 2) continue;
        const auto& leaf = std::get<2>(*node);
        for (std::size_t c = 0; c < classes; ++c) totals[c] += leaf.classWeights[c];
    }
    return totals;
}

TYPED_TEST(EaForests, InitialTreesHoldEveryWeightedRowFromAProportionOfOneOrAbove) {
    using T = TypeParam;
    const auto data = noisyBands<T>();
    std::vector<float> weights;
    // Every fourth row weighs 2 and the rest 0.5: 50 × 2 + 150 × 0.5 = 175 in total.
    for (std::size_t r = 0; r < 200; ++r) weights.push_back(r % 4 == 0 ? 2.0f : 0.5f);
    const auto view = data.problem.template view<T>(weights);
    const std::vector<float> whole(view->classWeights(), view->classWeights() + view->classCount());
    // At 3 the totals still equal the view's, not three times them.
    for (float sampling : {1.0f, 3.0f}) {
        const ea::tPopulation initial = eaForest<T, 16u, false>(7, sampling).growInitialForest(*view);
        ASSERT_EQ(initial.size(), 7u);
        for (const auto& individual : initial) {
            EXPECT_EQ(individual.weight, ea::notEvaluated);
            // Exact equality: each tree's leaves must add up to the view's class weights.
            EXPECT_EQ(leafTotals(*individual.tree.toTree(), view->classCount()), whole) << sampling;
        }
    }
}

TYPED_TEST(EaForests, NoSampleGrowsEveryTreeOnAnEmptyViewScoredByClassZero) {
    using T = TypeParam;
    const auto data = noisyBands<T>();
    const auto view = data.problem.template view<T>();
    const auto classifier = eaForest<T, 16u, false>(6, 0.0f).getClassifier(*view);
    // Class 0's share of the total weight. Every tree's score must equal it.
    const float classZero = view->classWeight(0) / view->total();
    for (const auto& tree : dynamic_cast<const koML::ForestClassifier<T>&>(*classifier).trees)
        EXPECT_EQ(tree.weight, classZero);
}

TEST(EaForest, ASeededRunAtConcurrencyOneRepeats) {
    const auto data = noisyBands<unsigned char>();
    const auto view = data.problem.view<unsigned char>();
    std::vector<std::vector<std::string>> runs[2];
    for (auto& run : runs) {
        // Reseeding before each run must reproduce the same trees, token for token.
        koML::testing::seedThreadRandom(61);
        const auto classifier = eaForest<unsigned char, 1u, false>(8, 0.6f).getClassifier(*view);
        for (const auto& tree : dynamic_cast<const koML::ForestClassifier<unsigned char>&>(*classifier).trees)
            run.push_back(tokensOf(*tree.root).tokens);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(EaForest, VerboseShowsBothPhasesAndTheOthersPrintNothing) {
    const auto data = noisyBands<bool>();
    const auto view = data.problem.view<bool>();
    {
        tovanTest::CaptureStdout capture;
        // Without verbose, neither concurrency may print anything.
        eaForest<bool, 16u, false>(3, 1.0f).getClassifier(*view);
        eaForest<bool, 1u, false>(3, 1.0f).getClassifier(*view);
        EXPECT_EQ(capture.text(), "");
    }
    tovanTest::CaptureStdout capture;
    eaForest<bool, 16u, true>(3, 1.0f).getClassifier(*view);
    const std::string text = capture.text();
    const std::size_t growing = text.find("Growing initial forest...\n");
    const std::size_t passes = text.find("EA pass..\n");
    ASSERT_NE(growing, std::string::npos) << text;
    ASSERT_NE(passes, std::string::npos) << text;
    // The growing phase must print before the passes.
    EXPECT_LT(growing, passes);
    // Each bar ends full with its line.
    EXPECT_NE(text.substr(growing, passes - growing).find("(100.00%)\n"), std::string::npos) << text;
    EXPECT_NE(text.substr(passes).find("(100.00%)\n"), std::string::npos) << text;
}

TEST(EaForest, ZeroTreesAreRefusedBeforeAnyWork) {
    const auto data = noisyBands<unsigned short>();
    const auto view = data.problem.view<unsigned short>();
    // getClassifier must end the process with this message.
    EXPECT_EXIT_MESSAGE((eaForest<unsigned short, 16u, true>(0, 1.0f).getClassifier(*view)),
                        "A forest needs at least one tree: \"number-of-trees\" is 0.");
}

} // namespace
