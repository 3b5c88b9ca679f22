/*
 * Checks the boolean evaluator, which turns each listed row into a record. The record holds
 * whether the row's true label is the chosen positive label, and a score: the positive label's
 * share of the classifier's class distribution for that row. Runs with 16 threads and with 1 must
 * give the same records in the same order.
 */
#include "learning/BoolEvaluator.h"

#include "EvaluatorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace koML;
using evaluatorTest::LabelledRows;
using evaluatorTest::StubClassifier;

std::vector<std::pair<bool, float>> plain(const std::vector<tBoolEvaluation>& evaluations) {
    std::vector<std::pair<bool, float>> result;
    for (const tBoolEvaluation& e : evaluations) result.emplace_back(e.positive, e.score);
    return result;
}

template <class T>
std::vector<std::pair<bool, float>> evaluate(const StubClassifier<T>& classifier, const LabelledRows<T>& rows,
                                             T positive) {
    const auto parallel = plain(BoolEvaluator<T, 16u>().exec({&classifier, rows.view.get(), positive}));
    EXPECT_EQ(plain(BoolEvaluator<T, 1u>().exec({&classifier, rows.view.get(), positive})), parallel);
    return parallel;
}

// One row per distribution, all of class 1 of the u8 labels, scored for a positive label.
TEST(BoolEvaluator, ScoresThePositiveShareOfTheDistribution) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        std::string name;
        tClassWeights distribution;
        unsigned char positive;
        float score;
    };
    // A share is weight over sum, so {1, 3} gives 3/4 for label 1 and 1/4 for label 0. A sum that
    // is zero, negative, NaN or infinite gives the uniform 1/n instead: 0.5 for two classes, 1/3
    // for three.
    const tCase cases[] = {
        {"share of label 1", {1, 3}, 1, 0.75f},
        {"share of label 0", {1, 3}, 0, 0.25f},
        {"a single entry", {2}, 0, 1.0f},
        // No evidence either way: every class equally likely instead of an exception.
        {"all zero", {0, 0}, 1, 0.5f},
        {"a negative sum", {-1, 0.5f}, 1, 0.5f},
        {"a NaN sum", {nan, 1}, 1, 0.5f},
        {"three zero classes", {0, 0, 0}, 2, 1.0f / 3.0f},
        {"an infinite sum", {std::numeric_limits<float>::infinity(), 1}, 0, 0.5f},
        // A positive label beyond the distribution has no weight; entry 1 is never read.
        {"one class, positive label 1", {2}, 1, 0.0f},
        {"no classes", {}, 1, 0.0f},
    };
    for (const tCase& c : cases) {
        StubClassifier<unsigned char> classifier;
        classifier.distributions[0] = c.distribution;
        LabelledRows<unsigned char> rows({0}, {1}, 3);
        rows.addAll();
        // The single row's label is 1, so the record's flag is set only where the positive label
        // is 1.
        EXPECT_EQ(evaluate(classifier, rows, c.positive),
                  (std::vector<std::pair<bool, float>>{{c.positive == 1, c.score}}))
            << c.name;
    }
}

TEST(BoolEvaluator, OneRecordPerListedRowInOrder) {
    StubClassifier<bool> classifier;
    classifier.distributions = {{0, {1, 3}}, {1, {4, 0}}, {2, {1, 1}}};
    LabelledRows<bool> rows({0, 1, 2}, {true, false, true}, 2);
    // Rows 2, 0, 1, 0 are listed: a zero weight and a repeated row still yield one record each.
    // Row 1 has the distribution {4, 0} and the label false, so its positive share is 0.
    rows.add(2, 0.0f).add(0, 5.0f).add(1).add(0);
    EXPECT_EQ(evaluate(classifier, rows, true),
              (std::vector<std::pair<bool, float>>{{true, 0.5f}, {true, 0.75f}, {false, 0.0f}, {true, 0.75f}}));

    LabelledRows<bool> empty({}, {}, 2);
    EXPECT_TRUE(evaluate(StubClassifier<bool>(), empty, true).empty());
}

TEST(BoolEvaluator, RepeatedParallelRunsGiveIdenticalRecords) {
    StubClassifier<unsigned int> classifier;
    std::vector<std::uint64_t> keys, labels;
    for (std::uint64_t k = 0; k < 5000; ++k) {
        keys.push_back(k);
        labels.push_back(k % 3);
        // The last entry of 1 keeps every sum above zero, so no row falls back to the uniform
        // score.
        classifier.distributions[k] = {static_cast<float>(k % 7), static_cast<float>(k % 5), 1.0f};
    }
    LabelledRows<unsigned int> rows(keys, labels, 3);
    rows.addAll();
    const auto first = evaluate(classifier, rows, 2u);
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(plain(BoolEvaluator<unsigned int, 16u>().exec({&classifier, rows.view.get(), 2u})), first);
}

} // namespace
