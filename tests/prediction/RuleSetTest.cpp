#include "prediction/RuleSet.h"
#include "prediction/VerifyDriver.h"

#include "PredictionTestSupport.h"
#include "support/CaptureStdout.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

namespace {

using namespace koML;
using namespace predictionTest;

struct tStumps {
    std::unique_ptr<IAttribute> x = numerical(dataTypeF32, "x", DataValue(0.0f), DataValue(10.0f));
    std::unique_ptr<IAttribute> y = numerical(dataTypeI32, "y", DataValue(0), DataValue(100));
    std::unique_ptr<tFeatureTable> table = tableOf({x.get(), y.get()});
};

std::vector<std::string> texts(const tFeatureTable& table, const std::vector<tRule>& rules, std::size_t feature) {
    std::vector<std::string> result;
    for (const tRule& rule : rules) result.push_back(rule.conditions[feature]->toString(*table.attributes[feature]));
    return result;
}

std::vector<std::vector<float>> weights(const std::vector<tRule>& rules) {
    std::vector<std::vector<float>> result;
    for (const tRule& rule : rules) result.push_back(rule.classWeights);
    return result;
}

// Two stumps on x (whole domain [0, 11)) at 5 and at 7.
std::vector<tWeightedClassificationTree> twoStumps(float secondWeight = 1.0f) {
    return forest(tree(split(0, below(5.0f), 0.3f, leaf({3, 1}), leaf({0, 4}))),
                  tree(split(0, below(7.0f), 0.9f, leaf({2, 0}), leaf({1, 5})), secondWeight));
}

TEST(RuleSet, TwoStumpsOnOneFeature) {
    const tStumps f;
    const auto trees = twoStumps();
    const std::vector<tRule> first = treeRules(*f.table, *trees[0].root);
    EXPECT_EQ(texts(*f.table, first, 0),
              (std::vector<std::string>{"0.000000 \u2264 x < 5.000000", "5.000000 \u2264 x < 11.000000"}));
    const std::vector<tRule> combined = combineRules(first, treeRules(*f.table, *trees[1].root));
    EXPECT_EQ(texts(*f.table, combined, 0),
              (std::vector<std::string>{"0.000000 \u2264 x < 5.000000", "5.000000 \u2264 x < 7.000000",
                                        "7.000000 \u2264 x < 11.000000"}));
    EXPECT_EQ(weights(combined), (std::vector<std::vector<float>>{{5, 1}, {2, 4}, {1, 9}}));
    EXPECT_EQ(texts(*f.table, combined, 1), std::vector<std::string>(3, "0 \u2264 y < 101"));
}

TEST(RuleSet, CountsPrintedTreeByTree) {
    const tStumps f;
    struct tCase {
        std::vector<tWeightedClassificationTree> trees;
        const char* output;
    };
    std::vector<tCase> cases;
    cases.push_back({twoStumps(), "#trees => 2\n#rules => 2\n#rules => 3\n"});
    // Tree weights enter neither the counts nor the class weights.
    cases.push_back({twoStumps(3.5f), "#trees => 2\n#rules => 2\n#rules => 3\n"});
    // Stumps on different features: no pair is empty.
    cases.push_back({forest(tree(split(0, below(5.0f), 1, leaf({1, 0}), leaf({0, 1}))),
                            tree(split(1, makeThresholdCondition(DataValue(50)), 1, leaf({1, 0}), leaf({0, 1})))),
                     "#trees => 2\n#rules => 2\n#rules => 4\n"});
    // One tree: every leaf is a rule, also one whose path allows nothing (x < 5, then x >= 7).
    cases.push_back({forest(tree(split(0, below(5.0f), 1,
                                       split(0, below(7.0f), 1, leaf({1, 0}), leaf({0, 1})), leaf({0, 1})))),
                     "#trees => 1\n#rules => 3\n"});
    for (const tCase& c : cases) {
        tovanTest::CaptureStdout output;
        printRuleCounts(*f.table, c.trees);
        EXPECT_EQ(output.text(), c.output);
    }
    const auto trees = twoStumps(3.5f);
    EXPECT_EQ(weights(combineRules(treeRules(*f.table, *trees[0].root), treeRules(*f.table, *trees[1].root))),
              (std::vector<std::vector<float>>{{5, 1}, {2, 4}, {1, 9}}));
}

// The rule lists are bounded: the verification ends with a message instead of taking all memory.
TEST(RuleSet, CombinationBeyondTheMemoryLimitEndsTheRun) {
    const tStumps f;
    // Three stumps on two features give 2, 4, then 8 rules; a limit of ten rules' memory admits 4
    // rules (beside the 2 + 2 they come from) but not 8 (beside 4 + 2).
    const auto trees = forest(tree(split(0, below(5.0f), 1, leaf({1, 0}), leaf({0, 1}))),
                              tree(split(1, makeThresholdCondition(DataValue(50)), 1, leaf({1, 0}), leaf({0, 1}))),
                              tree(split(1, makeThresholdCondition(DataValue(20)), 1, leaf({1, 0}), leaf({0, 1}))));
    const std::size_t limit = 10 * ruleBytes(*f.table, 2);
    tovanTest::CaptureStdout output;
    EXPECT_EXIT_MESSAGE(printRuleCounts(*f.table, trees, limit),
                        "Verification stopped at tree 3 of 3: combining it with the 4 rules so far would take more "
                        "than " + std::to_string(limit) + " bytes of memory.");
    EXPECT_EQ(output.text(), "#trees => 3\n#rules => 2\n#rules => 4\n");
    EXPECT_FALSE(combineRules(treeRules(*f.table, *trees[0].root), treeRules(*f.table, *trees[1].root), 3));
    EXPECT_EQ(combineRules(treeRules(*f.table, *trees[0].root), treeRules(*f.table, *trees[1].root), 4)->size(), 4u);
}

// The combining work is bounded too: every pair of rules costs one test per feature, whether or
// not it survives, so the verification ends with a message before it would pass the limit.
TEST(RuleSet, CombinationBeyondTheWorkLimitEndsTheRun) {
    const tStumps f;
    // 2, then 4, then 6 rules: combining costs 2 x 2 x 2 = 8 tests, then 4 x 2 x 2 = 16 more.
    const auto trees = forest(tree(split(0, below(5.0f), 1, leaf({1, 0}), leaf({0, 1}))),
                              tree(split(1, makeThresholdCondition(DataValue(50)), 1, leaf({1, 0}), leaf({0, 1}))),
                              tree(split(1, makeThresholdCondition(DataValue(20)), 1, leaf({1, 0}), leaf({0, 1}))));
    {
        tovanTest::CaptureStdout output;
        printRuleCounts(*f.table, trees, ruleMemoryLimit, 24);
        EXPECT_EQ(output.text(), "#trees => 3\n#rules => 2\n#rules => 4\n#rules => 6\n");
    }
    tovanTest::CaptureStdout output;
    EXPECT_EXIT_MESSAGE(printRuleCounts(*f.table, trees, ruleMemoryLimit, 23),
                        "Verification stopped at tree 3 of 3: combining it with the 4 rules so far would take the "
                        "verification past 23 condition tests (one per feature of every pair of rules).");
    EXPECT_EQ(output.text(), "#trees => 3\n#rules => 2\n#rules => 4\n");
}

// A tree far deeper than any call stack could follow: its rules come out in leaf order.
TEST(RuleSet, DeepTreeIsWalkedWithoutRecursion) {
    const tStumps f;
    constexpr int depth = 100000;
    // Split i sends x below 10 - i * step to its first child, which holds the next split.
    const float step = 10.0f / (depth + 1);
    auto node = leaf({1, 0});
    for (int i = depth; i >= 1; --i) node = split(0, below(10.0f - i * step), 1, std::move(node), leaf({0, 1}));
    const std::vector<tRule> rules = treeRules(*f.table, *node);
    ASSERT_EQ(rules.size(), static_cast<std::size_t>(depth + 1));
    EXPECT_EQ(rules.front().classWeights, (std::vector<float>{1, 0}));
    EXPECT_EQ(rules.back().classWeights, (std::vector<float>{0, 1}));
}

} // namespace
