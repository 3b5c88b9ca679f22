#include "SwarmTestSupport.h"
#include "classifiers/ClassifierTestSupport.h"
#include "core/DataSet.h"
#include "core/FeatureTable.h"
#include "forests/swarm/PsoTreeGrower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

using koML::PsoTreeGrower;
using koML::tTreeSettings;
using swarmTest::leavesOf;
using swarmTest::tMixedProblem;

std::vector<float> weightsOf(const koML::tClassificationLeaf& leaf) {
    return std::vector<float>(leaf.classWeights.get(), leaf.classWeights.get() + leaf.classCount);
}

TEST(PsoTreeGrower, NodesThatStayLeaves) {
    koML::testing::seedThreadRandom(5);
    tMixedProblem mixed(40);
    mixed.output<unsigned char>(3);
    const auto view = mixed.problem.view<unsigned char>();
    const std::vector<float> classWeights(view->classWeights(), view->classWeights() + 3);
    struct tCase {
        const char* name;
        tTreeSettings settings;
    };
    const std::vector<tCase> cases{
        {"max depth 0", {0, 1, 1.0f}},
        {"no more rows than the desired leaf size", {10, 40, 1.0f}},
        {"no feature sampled: an empty box puts every row inside", {10, 1, 0.0f}},
    };
    for (const tCase& c : cases) {
        const auto root = PsoTreeGrower<unsigned char>(c.settings).grow(*view);
        ASSERT_EQ(root->index(), 2u) << c.name;
        EXPECT_EQ(weightsOf(std::get<2>(*root)), classWeights) << c.name;
    }
    // A pure node, however heavy, and an empty view (a leaf of zeros).
    tMixedProblem pure(30, 1);
    pure.output<unsigned char>(3);
    const auto root = PsoTreeGrower<unsigned char>({10, 1, 1.0f}).grow(*pure.problem.view<unsigned char>(std::vector<float>(30, 50.0f)));
    ASSERT_EQ(root->index(), 2u);
    EXPECT_EQ(weightsOf(std::get<2>(*root)), (std::vector<float>{1500, 0, 0}));
    const koML::LabeledDataSet<unsigned char> empty(&pure.problem.io);
    const auto none = PsoTreeGrower<unsigned char>({10, 0, 1.0f}).grow(empty);
    ASSERT_EQ(none->index(), 2u);
    EXPECT_EQ(weightsOf(std::get<2>(*none)), (std::vector<float>{0, 0, 0}));
}

template <class T>
class PsoTreeGrowerTest : public ::testing::Test {};
TYPED_TEST_SUITE(PsoTreeGrowerTest, tovanTest::LabelTypes);

// Whatever boxes the swarm finds: every split has rows on both sides, no leaf lies deeper than the
// max depth, and the leaves hold exactly the rows that the tree routes to them (so the grower's
// partition and the walk of a classifier agree), which together make up the view.
TYPED_TEST(PsoTreeGrowerTest, LeavesHoldTheRowsTheTreeRoutesToThem) {
    using T = TypeParam;
    const std::size_t classes = std::is_same_v<T, bool> ? 2 : 3;
    // Trees of more than one split, or the test says little: no box separates the classes (three, or
    // the middle band from both ends), so a child of the root holds two classes and many rows, and
    // stays a leaf only if every one of the swarm's thousands of boxes fails to split it.
    std::size_t mostLeaves = 0;
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        koML::testing::seedThreadRandom(seed);
        tMixedProblem mixed(300, classes);
        mixed.template output<T>(classes);
        std::vector<float> weights;
        for (std::size_t r = 0; r < 300; ++r) weights.push_back(r % 10 == 0 ? 0.0f : 1.0f + static_cast<float>(r % 3));
        const auto view = mixed.problem.template view<T>(weights);
        const std::vector<koML::tWeightedIndex> rowsBefore = view->rows();
        const tTreeSettings settings{5, 2, 0.75f};
        const auto root = PsoTreeGrower<T>(settings).grow(*view);

        std::map<const koML::tClassificationLeaf*, std::vector<float>> routed;
        const auto table = koML::makeFeatureTable(mixed.problem.io);
        for (const koML::tWeightedIndex& row : view->rows()) {
            const koML::tClassificationLeaf& leaf =
                koML::reachedBoxLeaf(*table, koML::readInstance(mixed.problem.io.inputs, row.row), *root);
            auto& sums = routed.try_emplace(&leaf, classes, 0.0f).first->second;
            sums[static_cast<std::size_t>(view->label(row.row))] += row.weight;
        }
        const auto leaves = leavesOf(*root);
        mostLeaves = std::max(mostLeaves, leaves.size());
        std::vector<float> total(classes, 0.0f);
        for (const auto& [leaf, depth] : leaves) {
            EXPECT_LE(depth, settings.maxDepth);
            ASSERT_EQ(leaf->classCount, classes);
            float leafTotal = 0.0f;
            for (std::size_t c = 0; c < classes; ++c) {
                EXPECT_EQ(leaf->classWeights[c], routed[leaf][c]) << seed << " class " << c;
                total[c] += leaf->classWeights[c];
                leafTotal += leaf->classWeights[c];
            }
            EXPECT_GT(leafTotal, 0.0f); // every split put weight on both sides
        }
        for (std::size_t c = 0; c < classes; ++c) EXPECT_EQ(total[c], view->classWeight(c));
        // The view is only read.
        ASSERT_EQ(view->rows().size(), rowsBefore.size());
        for (std::size_t i = 0; i < rowsBefore.size(); ++i) EXPECT_EQ(view->rows()[i].row, rowsBefore[i].row);
    }
    EXPECT_GT(mostLeaves, 2u);
}

} // namespace
