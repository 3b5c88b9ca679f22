// The Monte-Carlo tree-search forest: built by the factory around the named tree grower, grown by
// the forest-growing frame at concurrency 1 and 16.

#include "forests/mcts/MctsForest.h"

#include "classifiers/ForestClassifier.h"
#include "growers/greedy/GreedyNarrow1D.h"
#include "growers/common/Problem.h"
#include "learners/GrowerFactory.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <random>

using namespace greedyTest;

namespace {

using u8 = unsigned char;

// Builds factory settings that name GreedyNarrow1D as the tree type and MctsForest as the forest
// type. The test below reads {3, 1, 0.5f} back as maxDepth, desiredLeafSize and featureProportion,
// and the forest triple as numberOfTrees, samplingProportion and oobProportion 0.25.
koML::tGrowerSettings mctsSettings(std::uint64_t trees, float sampling) {
    return koML::tGrowerSettings{"GreedyNarrow1D", koML::tTreeSettings{3, 1, 0.5f}, "MctsForest",
                                 koML::tForestSettings{trees, sampling, 0.25f}};
}

// 60 rows, three classes, two float features that lean towards the class and a nominal one.
tProblem leaning() {
    // The fixed seed 9 gives the same rows on every run, so the accuracy threshold checked later
    // is repeatable.
    std::mt19937 random(9);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    const std::size_t n = 60;
    tProblem problem(n);
    std::vector<float> a(n), b(n);
    std::vector<u8> codes(n), labels(n);
    for (std::size_t r = 0; r < n; ++r) {
        // Row r has class r % 3, the same rule the prediction loop uses as ground truth.
        labels[r] = static_cast<u8>(r % 3);
        // Feature a rises by 0.3 per class plus noise below 0.4. Class 0 falls in [0, 0.4), class
        // 1 in [0.3, 0.7) and class 2 in [0.6, 1.0), so neighbouring classes overlap only by 0.1.
        a[r] = 0.3f * static_cast<float>(labels[r]) + 0.4f * uniform(random);
        // b is noise that is independent of the class.
        b[r] = uniform(random);
        // The code is the label or the label plus one, mod 4: class 2 gives code 2 or 3.
        codes[r] = static_cast<u8>((labels[r] + random() % 2) % 4);
    }
    problem.input<float>(numerical<float>("a", 0.0f, 1.0f), a);
    problem.input<float>(numerical<float>("b", 0.0f, 1.0f), b);
    problem.input<u8>(nominal<u8>("codes", 4), codes);
    problem.output<u8>(3, labels);
    return problem;
}

TEST(MctsForest, TheFactoryWrapsTheNamedTreeGrower) {
    auto grower = koML::makeClassifierGrower<u8, 16u, false>(mctsSettings(7, 0.5f));
    // A reference dynamic_cast throws std::bad_cast when the factory built another type, which
    // fails the test.
    const auto& forest = dynamic_cast<const koML::MctsForest<u8, 16u, false>&>(*grower);
    EXPECT_EQ(forest.settings.numberOfTrees, 7u);
    EXPECT_EQ(forest.settings.samplingProportion, 0.5f);
    EXPECT_EQ(forest.settings.oobProportion, 0.25f);
    const auto& search = dynamic_cast<const koML::MctsTreeGrower<u8>&>(*forest.treeGrower);
    EXPECT_EQ(search.settings.maxDepth, 3u);
    EXPECT_EQ(search.settings.desiredLeafSize, 1u);
    EXPECT_EQ(search.settings.featureProportion, 0.5f);
    const auto& finishing = dynamic_cast<const koML::GreedyNarrow1D<u8>&>(*search.finishingGrower);
    EXPECT_EQ(finishing.settings.maxDepth, 3u);
    // The rollout grower is fixed at depth 2, while the finishing grower keeps the requested
    // maximum depth of 3.
    EXPECT_EQ(search.rolloutGrower->settings.maxDepth, 2u);
    // Pointer casts give nullptr on a mismatch, so these lines check the forest type for other
    // label types and template arguments.
    EXPECT_NE((dynamic_cast<koML::MctsForest<bool, 1u, false>*>(
                  koML::makeClassifierGrower<bool, 1u, false>(mctsSettings(1, 1.0f)).get())),
              nullptr);
    EXPECT_NE((dynamic_cast<koML::MctsForest<unsigned long long, 16u, true>*>(
                  koML::makeClassifierGrower<unsigned long long, 16u, true>(mctsSettings(1, 1.0f)).get())),
              nullptr);

    // An unknown tree type name ends the program with the quoted message instead of returning a
    // grower.
    auto unknownTree = mctsSettings(1, 1.0f);
    unknownTree.treeType = "NoTree";
    EXPECT_EXIT_MESSAGE((koML::makeClassifierGrower<u8, 16u, false>(unknownTree)),
                        "Unknown tree grower settings: NoTree");
}

template <unsigned N>
void growsTheForest() {
    tProblem problem = leaning();
    auto view = problem.view<u8>();
    // The row indices are taken before growing, so the end of the test can confirm that
    // getClassifier leaves the view as it was.
    const std::vector<std::uint64_t> rowsBefore = rowIndices(*view);
    auto grower = koML::makeClassifierGrower<u8, N, false>(mctsSettings(12, 1.0f));
    // Two calls on one grower show that it can be used again after a first forest.
    for (int call = 0; call < 2; ++call) {
        auto classifier = grower->getClassifier(*view);
        const auto& forest = dynamic_cast<const koML::ForestClassifier<u8>&>(*classifier);
        ASSERT_EQ(forest.trees.size(), 12u);
        for (const auto& tree : forest.trees) {
            EXPECT_EQ(tree.weight, 1.0f);
            EXPECT_NE(tree.root, nullptr);
        }
        EXPECT_EQ(forest.features->names.size(), 3u);
        // The trees learn the leaning feature: most training rows are classified right.
        std::size_t right = 0;
        for (std::uint64_t r = 0; r < problem.rowCount; ++r) {
            koML::tInstance instance;
            for (const koML::Feature* feature : problem.io.inputs) instance.push_back(feature->get(r));
            right += classifier->predict(instance).first == r % 3;
        }
        // With 60 rows the threshold is 60 * 2 / 3 = 40, so at least 41 rows must be predicted
        // right.
        EXPECT_GT(right, problem.rowCount * 2 / 3);
    }
    // The view is only read.
    EXPECT_EQ(rowIndices(*view), rowsBefore);
    // A total of 60 over 60 rows shows each row still has weight 1.
    EXPECT_EQ(view->total(), 60.0f);

    // A sampling proportion of 0 grows every tree on an empty view: a leaf without weight.
    auto empty = koML::makeClassifierGrower<u8, N, false>(mctsSettings(4, 0.0f))->getClassifier(*view);
    for (const auto& tree : dynamic_cast<const koML::ForestClassifier<u8>&>(*empty).trees) {
        // std::get<2> takes the leaf alternative; any other root would throw
        // std::bad_variant_access and fail the test.
        const auto& leaf = std::get<2>(*tree.root);
        for (std::uint64_t c = 0; c < leaf.classCount; ++c) EXPECT_EQ(leaf.classWeights[c], 0.0f);
    }
    // A grower with zero trees can still be built; only getClassifier ends the program.
    auto none = koML::makeClassifierGrower<u8, N, false>(mctsSettings(0, 1.0f));
    EXPECT_EXIT_MESSAGE(none->getClassifier(*view), "A forest needs at least one tree: \"number-of-trees\" is 0.");
}

// The same checks run with the template argument N at 1 and at 16.
TEST(MctsForest, ConcurrencyOne) { growsTheForest<1u>(); }
TEST(MctsForest, ConcurrencySixteen) { growsTheForest<16u>(); }

} // namespace

namespace {

TEST(MctsForest, TreesAtOnceFitTheFreeMemory) {
    struct tCase {
        // Per case: the free memory, the bytes per tree, the trees wanted, and the trees expected
        // at once.
        std::uint64_t available, perTree, wanted, expected;
    };
    // The expected counts follow integer division clamped to [1, wanted]: 1000 / 300 = 3, and 100
    // / 300 = 0 becomes 1. Zero bytes per tree gives wanted, and wanted 0 gives 0.
    const tCase cases[] = {
        {1000, 10, 16, 16}, // all fit
        {1000, 300, 16, 3}, // as many as fit
        {1000, 999, 16, 1},
        {100, 300, 16, 1},  // none fits: one at a time rather than none
        {0, 300, 16, 1},
        {1000, 0, 16, 16},  // a search without records
        {1000, 300, 2, 2},  // never more than wanted
        {1000, 300, 0, 0},
    };
    // The streamed values name the failing case.
    for (const tCase& c : cases)
        EXPECT_EQ(koML::treesAtOnce(c.available, c.perTree, c.wanted), c.expected) << c.available << " " << c.perTree;
}

} // namespace
