/*
 * Checks that the accuracy evaluator counts, for each class of a nominal output, how many rows of
 * that true class the classifier labels rightly and how many wrongly. Every evaluation runs twice:
 * once with 16 threads and once through the sequential countAccuracy. The two results must agree,
 * and the stub classifier answers each row by its key.
 */
#include "learning/AccuracyEvaluator.h"

#include "EvaluatorTestSupport.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

using namespace koML;
using evaluatorTest::LabelledRows;
using evaluatorTest::StubClassifier;

using tCounts = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Reads each class's atomic counters into a (correct, wrong) pair, so whole results compare with
// EXPECT_EQ.
tCounts plain(const std::vector<tClassAccuracy>& counts) {
    tCounts result;
    for (const tClassAccuracy& c : counts) result.emplace_back(c.correct.load(), c.wrong.load());
    return result;
}

template <class T>
tCounts evaluate(const StubClassifier<T>& classifier, const LabelledRows<T>& rows) {
    const tCounts parallel = plain(AccuracyEvaluator<T, 16u>().exec({&classifier, rows.view.get()}));
    EXPECT_EQ(plain(countAccuracy<T>({&classifier, rows.view.get()})), parallel) << "sequential twin";
    return parallel;
}

TEST(AccuracyEvaluator, CountsRowsByTheirTrueClass) {
    // keys 0..6; true labels and predicted labels (5 is no class of the three).
    const StubClassifier<unsigned char> classifier({0, 1, 1, 5, 2, 2, 0});
    struct tCase {
        std::string name;
        std::vector<std::pair<std::uint64_t, float>> rows; // row, weight
        tCounts expected;
    };
    // The labels 0,0,1,1,2,2,2 give class 0 the predictions 0 and 1, so {1, 1}. Class 1 gets 1 and
    // 5, so {1, 1}, and class 2 gets 2, 2 and 0, so {2, 1}. With rows 4, 4, 3, the twice-listed
    // row 4 adds two rights to class 2, and row 3's prediction 5 adds one wrong to class 1.
    const tCase cases[] = {
        {"every row once", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, {{1, 1}, {1, 1}, {2, 1}}},
        {"weights are ignored", {{0, 0.5f}, {1, 0}, {2, 3}, {3, 1}, {4, 2}, {5, 0}, {6, 9}}, {{1, 1}, {1, 1}, {2, 1}}},
        {"a repeated row counts twice", {{4, 1}, {4, 1}, {3, 1}}, {{0, 0}, {0, 1}, {2, 0}}},
        {"no rows", {}, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const tCase& c : cases) {
        LabelledRows<unsigned char> rows({0, 1, 2, 3, 4, 5, 6}, {0, 0, 1, 1, 2, 2, 2}, 3);
        for (const auto& [row, weight] : c.rows) rows.add(row, weight);
        EXPECT_EQ(evaluate(classifier, rows), c.expected) << c.name;
    }
}

TEST(AccuracyEvaluator, BoolLabelsAndWideLabels) {
    LabelledRows<bool> flags({0, 1, 2, 3}, {false, true, true, false}, 2);
    flags.addAll();
    // In class false, row 0 is predicted 0 and row 3 is predicted 1; class true is split the same
    // way, so each class holds {1, 1}.
    EXPECT_EQ(evaluate(StubClassifier<bool>({0, 1, 0, 1}), flags), (tCounts{{1, 1}, {1, 1}}));

    LabelledRows<unsigned long long> wide({0, 1, 2}, {3, 3, 0}, 4);
    wide.addAll();
    // The result has one entry per class, four here. Class 3 gets row 0 right and row 1 (predicted
    // ~0ull) wrong, class 0 gets row 2 right, and classes 1 and 2 stay at zero.
    EXPECT_EQ(evaluate(StubClassifier<unsigned long long>({3, ~0ull, 0}), wide), (tCounts{{1, 0}, {0, 0}, {0, 0}, {1, 1}}));
}

TEST(AccuracyEvaluator, AnOutputWithoutValuesAndANumericalOutput) {
    LabelledRows<unsigned int> none({}, {}, 0);
    EXPECT_EQ(evaluate(StubClassifier<unsigned int>(), none), tCounts{});

    LabelledRows<unsigned short> numerical({0}, {0}, 1, false);
    numerical.addAll();
    const StubClassifier<unsigned short> classifier({0});
    EXPECT_EXIT_MESSAGE((AccuracyEvaluator<unsigned short, 16u>().exec({&classifier, numerical.view.get()})),
                        "Output feature type must be nominal.");
}

// Many rows spread over 16 threads: the counts never depend on how the rows were spread.
TEST(AccuracyEvaluator, RepeatedParallelRunsGiveIdenticalCounts) {
    constexpr std::size_t rowCount = 20000;
    std::mt19937_64 random(3);
    std::vector<std::uint64_t> keys(rowCount), labels(rowCount), predictions(rowCount);
    std::iota(keys.begin(), keys.end(), 0);
    for (std::size_t i = 0; i < rowCount; ++i) {
        labels[i] = random() % 5;
        // About one prediction in three is redrawn from 0..5, which may match the label by chance
        // or name no class at all.
        predictions[i] = random() % 3 == 0 ? random() % 6 : labels[i];
    }
    LabelledRows<unsigned short> rows(keys, labels, 5);
    rows.addAll();
    const StubClassifier<unsigned short> classifier(predictions);
    const tCounts first = evaluate(classifier, rows);
    std::uint64_t total = 0;
    for (const auto& [correct, wrong] : first) total += correct + wrong;
    // Each row adds to exactly one count, so the counts sum to the row count.
    EXPECT_EQ(total, rowCount);
    for (int run = 0; run < 10; ++run)
        EXPECT_EQ(plain(AccuracyEvaluator<unsigned short, 16u>().exec({&classifier, rows.view.get()})), first);
}

} // namespace
