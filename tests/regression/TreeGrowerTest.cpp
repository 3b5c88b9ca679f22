#include "support/RegressionFixture.h"
#include "support/ExitTest.h"

#include "core/Random.h"
#include "regression/RdGreedyReg1D.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using tovanTest::RegressionProblem;
using Grower = koML::RdGreedyReg1D<float>;

koML::tTreeSettings settings(std::uint64_t maxDepth, std::uint64_t leafSize, float proportion) {
    return {maxDepth, leafSize, proportion};
}

// Walks a grown tree: the leaves' rows, every leaf's depth, and the number of leaves.
struct tGrownTree {
    std::multimap<std::uint64_t, float> rows;
    std::uint64_t deepest = 0;
    std::size_t leaves = 0;
    std::size_t emptyLeaves = 0;
};

tGrownTree walk(const koML::tRegressionPartitionNode<float>& root) {
    tGrownTree result;
    std::vector<std::pair<const koML::tRegressionPartitionNode<float>*, std::uint64_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->index() == 1) {
            const auto& split = *std::get<1>(*node);
            pending.emplace_back(split.first.get(), depth + 1);
            pending.emplace_back(split.second.get(), depth + 1);
            continue;
        }
        const auto& leaf = *std::get<2>(*node);
        ++result.leaves;
        if (leaf.rows.empty()) ++result.emptyLeaves;
        result.deepest = std::max(result.deepest, depth);
        for (const auto& row : leaf.rows) result.rows.emplace(row.row, row.weight);
    }
    return result;
}

RegressionProblem<float> twoFeatureProblem(std::size_t n) {
    std::vector<float> y, x1, x2;
    std::vector<unsigned char> c;
    for (std::size_t i = 0; i < n; ++i) {
        x1.push_back(static_cast<float>(i % 17));
        x2.push_back(static_cast<float>((i * 7) % 23));
        c.push_back(static_cast<unsigned char>(i % 4));
        y.push_back(3.0f * x1.back() - 2.0f * x2.back() + static_cast<float>(c.back()));
    }
    RegressionProblem<float> problem(y);
    problem.numerical<float>("x1", x1).numerical<float>("x2", x2).nominal<unsigned char>("c", 4, c);
    return problem;
}

TEST(RdGreedyReg1D, GrownLeavesHoldEveryRowOnceAndNoneIsEmpty) {
    koML::testing::seedThreadRandom(21);
    RegressionProblem<float> problem = twoFeatureProblem(300);
    const koML::ValuedDataSet<float> view = problem.view(1.5f);
    for (std::uint64_t maxDepth : {3u, 64u}) {
        const Grower grower(settings(maxDepth, 2, 1.0f));
        const tGrownTree tree = walk(*grower.grow(view));
        EXPECT_GT(tree.leaves, 1u);
        EXPECT_EQ(tree.emptyLeaves, 0u);
        EXPECT_LE(tree.deepest, maxDepth);
        ASSERT_EQ(tree.rows.size(), view.rows.size());
        for (std::uint64_t i = 0; i < problem.rowCount; ++i) {
            ASSERT_EQ(tree.rows.count(i), 1u);
            EXPECT_EQ(tree.rows.find(i)->second, 1.5f);
        }
    }
    EXPECT_EQ(view.rows.size(), 300u); // the argument is left as it was
}

TEST(RdGreedyReg1D, StopTestsKeepTheRootALeafHoldingTheWholeView) {
    RegressionProblem<float> problem = twoFeatureProblem(20);
    RegressionProblem<float> constant({4, 4, 4, 4});
    constant.numerical<float>("x", {1, 2, 3, 4});
    RegressionProblem<float> noInputs({1, 2, 3, 4});
    RegressionProblem<float> onlyUnsearchable({1, 2, 3, 4});
    onlyUnsearchable.numericalOfType<void>("v", {});
    const struct {
        const RegressionProblem<float>* problem;
        koML::tTreeSettings settings;
        float weight;
    } cases[] = {
        {&problem, settings(0, 1, 1.0f), 1.0f},   // max depth 0
        {&problem, settings(9, 20, 1.0f), 1.0f},  // desired leaf size reaches the row count
        {&problem, settings(9, 1, 0.0f), 1.0f},   // no feature drawn
        {&problem, settings(9, 1, 1.0f), 0.05f},  // total weight 1 < 2
        {&constant, settings(9, 1, 1.0f), 1.0f},  // no variance
        {&noInputs, settings(9, 1, 1.0f), 1.0f},  // no input features
        {&onlyUnsearchable, settings(9, 1, 1.0f), 1.0f},
    };
    for (const auto& c : cases) {
        const koML::ValuedDataSet<float> view = c.problem->view(c.weight);
        auto root = Grower(c.settings).grow(view);
        ASSERT_EQ(root->index(), 2u);
        const auto& leaf = *std::get<2>(*root);
        EXPECT_EQ(leaf.rows.size(), view.rows.size());
        EXPECT_EQ(leaf.mean, view.mean);
        EXPECT_EQ(leaf.m2, view.m2);
    }
}

TEST(RdGreedyReg1D, AnOrderedIntegerFeatureAtASplittableNodeEndsTheRun) {
    RegressionProblem<float> problem({1, 2, 3, 4});
    problem.numericalOfType<int>("n", {1, 2, 3, 4});
    const koML::ValuedDataSet<float> view = problem.view();
    EXPECT_EXIT_MESSAGE(Grower(settings(9, 1, 1.0f)).grow(view), "RdOrdRegSplitter, unsupported data type: 8");
}

} // namespace
