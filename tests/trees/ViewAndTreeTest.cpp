/*
 * Tests the labeled data view and the tree conversion: how class weights and totals are summed,
 * when those sums count as exact, how rows split into children, how random and class-balanced
 * subsampling keep rows, and how a partition tree becomes a compact classification tree that can
 * be copied and freed. tProblem builds a one-column label problem and its views, weights and
 * rowsOf read a view back for comparison, and sampleTree hand-builds a small partition tree for
 * the conversion test.
 */
#include "trees/ClassificationTree.h"
#include "core/LabeledDataSet.h"
#include "trees/PartitionTree.h"
#include "core/Random.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using koML::DataValue;
using koML::LabeledDataSet;

// A learning problem over an in-memory label column: one nominal u8 output of `classes` values.
struct tProblem {
    // Class names c0 and up are made for `classes` values, while the labels are stored as given,
    // so a label may exceed the class count, as LabelsBeyondTheClassesAreRefused needs.
    tProblem(std::vector<unsigned char> labels, std::size_t classes) {
        std::vector<std::string> names;
        for (std::size_t c = 0; c < classes; ++c) names.push_back("c" + std::to_string(c));
        attribute = koML::makeNominalAttribute[koML::dataTypeU8]("label", names, false);
        output = std::make_unique<koML::Feature>("label", attribute.get(), labels.size());
        output->data.values<unsigned char>() = std::move(labels);
        features.output = output.get();
    }
    // Builds a view of rows 0 to rows-1, each with `weight`; rows must not exceed the number of
    // labels.
    std::unique_ptr<LabeledDataSet<unsigned char>> view(std::uint64_t rows, float weight = 1.0f) const {
        auto v = std::make_unique<LabeledDataSet<unsigned char>>(&features);
        for (std::uint64_t r = 0; r < rows; ++r) v->addRow(r, weight);
        return v;
    }
    // In this declaration order, features is destroyed first, then output, then attribute, so no
    // pointer outlives what it points to.
    std::unique_ptr<koML::IAttribute> attribute;
    std::unique_ptr<koML::Feature> output;
    koML::tInputOutputFeatures features;
};

// Copies the view's classCount() class weights into a vector so that EXPECT_EQ compares them all
// at once.
std::vector<float> weights(const LabeledDataSet<unsigned char>& v) {
    return std::vector<float>(v.classWeights(), v.classWeights() + v.classCount());
}

// Row indices in the view's own order, used to check order and repeats.
std::vector<std::uint64_t> rowsOf(const LabeledDataSet<unsigned char>& v) {
    std::vector<std::uint64_t> rows;
    for (const auto& r : v.rows()) rows.push_back(r.row);
    return rows;
}

TEST(LabeledDataSet, EmptyCloneAndSums) {
    const tProblem problem({0, 1, 2, 1}, 3);
    const auto empty = std::make_unique<LabeledDataSet<unsigned char>>(&problem.features);
    EXPECT_EQ(empty->classCount(), 3u);
    EXPECT_EQ(weights(*empty), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(empty->total(), 0.0f);

    // Labels {0,1,2,1} at weight 1 give class weights {1,2,1}. The clone then gets row 3 (class 1)
    // at weight 2, giving {1,4,1}, while the original stays {1,2,1}.
    auto view = problem.view(4);
    auto copy = view->clone();
    copy->addRow(3, 2.0f);
    EXPECT_EQ(weights(*view), (std::vector<float>{1, 2, 1}));
    EXPECT_EQ(weights(*copy), (std::vector<float>{1, 4, 1}));
    EXPECT_EQ(view->size(), 4u);

    // Sums are kept in double: one more row past 2^24 still counts.
    auto heavy = std::make_unique<LabeledDataSet<unsigned char>>(&problem.features);
    // A float sum would stall at 2^24 = 16777216, where floats are 2 apart and each + 1 rounds
    // back down. Ten rows of 1 must give 16777226, an even number a float can still hold.
    heavy->addRow(1, 16777216.0f);
    for (int i = 0; i < 10; ++i) heavy->addRow(1, 1.0f);
    EXPECT_EQ(heavy->total(), 16777226.0f);
    EXPECT_EQ(heavy->classWeight(1), 16777226.0f);
}

TEST(LabeledDataSet, LabelsBeyondTheClassesAreRefused) {
    // Row 1 holds label 5 while there are only 2 classes; row 0 is never added.
    const tProblem problem({0, 5}, 2);
    auto view = std::make_unique<LabeledDataSet<unsigned char>>(&problem.features);
    EXPECT_EXIT_MESSAGE(view->addRow(1, 1.0f), "Label 5 is not below the number of classes (2).");
}

// Split by marks into children that may already hold rows, the children hold the rows, totals and
// class weights that addRow row by row gives (the same order of additions, so the same roundings,
// with weights of very different sizes; whole weights, which may be added in any order), for marks
// all 0, all 1 and mixed.
TEST(LabeledDataSet, SplitRowsAddsAsAddRowDoes) {
    // Labels (r*7 + r/5) % 3 mix the three classes; r = 6, for example, gives (42 + 1) % 3 = 1.
    std::vector<unsigned char> labels(300);
    for (std::size_t r = 0; r < labels.size(); ++r) labels[r] = static_cast<unsigned char>((r * 7 + r / 5) % 3);
    const tProblem problem(labels, 3);
    struct tCase {
        const char* what;
        std::vector<float> sizes;
        std::size_t heldRows; // rows each child holds before the split, of weight `held`
        float held;
    };
    // 3e7f next to 1e-3f makes a float addition drop the small weight, so any change in the order
    // of additions would show in the sums.
    const std::vector<tCase> cases{
        {"sizes far apart, children holding rows", {1.0f, 0.1f, 3e7f, 2.5f, 1e-3f}, 1, 0.7f},
        {"sizes far apart, empty children", {1.0f, 0.1f, 3e7f, 2.5f, 1e-3f}, 0, 0.0f},
        {"whole weights, empty children", {1.0f, 0.0f, 3.0f, 2.0f, 1.0f}, 0, 0.0f},
        {"whole weights, children holding whole rows", {1.0f, 0.0f, 3.0f, 2.0f, 1.0f}, 2, 5.0f},
        {"whole weights, children holding a fraction", {1.0f, 0.0f, 3.0f, 2.0f, 1.0f}, 1, 0.3f},
    };
    for (const tCase& c : cases) {
        for (int pattern = 0; pattern < 3; ++pattern) {
            auto view = std::make_unique<LabeledDataSet<unsigned char>>(&problem.features);
            std::vector<unsigned char> marks;
            // Steps r by 1 + r % 2, visiting rows 0, 1, 3, 5, ... 299 (151 rows), each weighted
            // sizes[r % 5]. The marks are all 0, all 1, or 1 exactly where (r * 13) % 5 < 2.
            for (std::uint64_t r = 0; r < labels.size(); r += 1 + r % 2) {
                view->addRow(r, c.sizes[r % 5]);
                marks.push_back(pattern == 2 ? static_cast<unsigned char>((r * 13) % 5 < 2) : pattern);
            }
            std::unique_ptr<LabeledDataSet<unsigned char>> split[2], expected[2];
            for (int side = 0; side < 2; ++side) {
                // Child 0 holds heldRows rows and child 1 one more, so the two sides start from
                // different sums.
                split[side] = problem.view(c.heldRows + side, c.held);
                expected[side] = problem.view(c.heldRows + side, c.held);
            }
            std::size_t secondCount = 0;
            // The expected children get the same rows through addRow in view order, and
            // secondCount counts the rows marked 1, which is what splitRows takes.
            for (std::size_t i = 0; i < marks.size(); ++i) {
                expected[marks[i]]->addRow(view->rows()[i]);
                secondCount += marks[i];
            }
            // The split must append to children that already hold rows and must match the expected
            // children in rows, class weights, total, exactness and each row's weight.
            view->splitRows(marks.data(), secondCount, *split[0], *split[1]);
            for (int side = 0; side < 2; ++side) {
                EXPECT_EQ(rowsOf(*split[side]), rowsOf(*expected[side])) << c.what << pattern << side;
                EXPECT_EQ(weights(*split[side]), weights(*expected[side])) << c.what << pattern << side;
                EXPECT_EQ(split[side]->total(), expected[side]->total()) << c.what << pattern << side;
                EXPECT_EQ(split[side]->exactSums(), expected[side]->exactSums()) << c.what << pattern << side;
                for (std::size_t i = 0; i < split[side]->size(); ++i)
                    EXPECT_EQ(split[side]->rows()[i].weight, expected[side]->rows()[i].weight);
            }
        }
    }
}

// A view's sums are exact in any order only while every weight is a whole number >= 0 and the
// total is at most 2^24; children of a split and clones keep what their rows make them, and a
// refill starts over.
TEST(LabeledDataSet, ExactSumsOnlyForWholeWeightsUpTo2To24) {
    const tProblem problem({0, 1, 0, 1}, 2);
    struct tCase {
        const char* what;
        std::vector<float> weights;
        bool exact;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 2^24 = 16777216 bounds the totals where every whole float is exact: 16777215 + 1 reaches it,
    // and 16777216 + 1 passes it.
    const std::vector<tCase> cases{
        {"no rows", {}, true},
        {"whole weights and zero", {1, 0, 3, 2}, true},
        {"a total of exactly 2^24", {16777215, 1}, true},
        {"a total past 2^24", {16777216, 1}, false},
        {"a fraction", {1, 0.5f, 1}, false},
        {"a negative whole weight", {2, -1}, false},
        {"NaN", {1, nan}, false},
        {"infinity", {inf}, false},
    };
    for (const tCase& c : cases) {
        auto view = std::make_unique<LabeledDataSet<unsigned char>>(&problem.features);
        for (std::size_t r = 0; r < c.weights.size(); ++r) view->addRow(r, c.weights[r]);
        EXPECT_EQ(view->exactSums(), c.exact) << c.what;
        // A clone must carry the flag that the rows it copies give.
        EXPECT_EQ(view->clone()->exactSums(), c.exact) << c.what;
        // After takeRows the flag reads true in every case, even after NaN or infinity.
        view->takeRows();
        EXPECT_TRUE(view->exactSums()) << c.what << ": refilled";
    }

    const unsigned char marks[] = {0, 1, 0, 1};
    // Marks {0,1,0,1} with secondCount 2 send rows 0 and 2 to the first child and rows 1 and 3 to
    // the second.
    auto whole = problem.view(4, 2.0f);
    auto fractional = problem.view(4, 0.25f);
    auto first = problem.view(0), second = problem.view(1, 0.5f);
    // The first child starts empty and gets two rows of 2, so it stays exact. The second already
    // held row 0 at 0.5, and whole rows added later cannot undo that.
    whole->splitRows(marks, 2, *first, *second);
    EXPECT_TRUE(first->exactSums());
    EXPECT_FALSE(second->exactSums()) << "held a fraction before the split";
    auto third = problem.view(0), fourth = problem.view(0);
    // Rows of 0.25 make both children inexact, although both started empty.
    fractional->splitRows(marks, 2, *third, *fourth);
    EXPECT_FALSE(third->exactSums());
    EXPECT_FALSE(fourth->exactSums());
}

TEST(Subsample, RandomKeepsOrderAndSums) {
    const tProblem problem({0, 1, 1, 0, 2, 2, 1}, 3);
    const float all = 1.0f, none = 0.0f, half = 0.5f;
    // Rate 1 keeps all seven rows in order; labels {0,1,1,0,2,2,1} give class weights {2,3,2}.
    auto kept = koML::randomSubsample(&all, problem.view(7));
    EXPECT_EQ(rowsOf(*kept), (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(weights(*kept), (std::vector<float>{2, 3, 2}));
    auto dropped = koML::randomSubsample(&none, problem.view(7));
    EXPECT_EQ(dropped->size(), 0u);
    EXPECT_EQ(dropped->total(), 0.0f);
    // At rate 0.5 the kept rows must stay in ascending row order, and the class weights must equal
    // the sums of the kept rows' weights, whichever rows the draws keep.
    for (int round = 0; round < 20; ++round) {
        auto part = koML::randomSubsample(&half, problem.view(7, 0.5f));
        std::vector<float> sums(3, 0.0f);
        std::uint64_t previous = 0;
        for (const auto& r : part->rows()) {
            EXPECT_GE(r.row, previous);
            previous = r.row;
            sums[problem.output->data.values<unsigned char>()[r.row]] += r.weight;
        }
        EXPECT_EQ(weights(*part), sums);
    }
    // The subsample takes the view by move, leaving the moved-from pointer null, while the source
    // view's 7 rows stay as they were.
    auto source = problem.view(7);
    auto clone = source->clone();
    auto thinned = koML::randomSubsample(&none, std::move(clone));
    EXPECT_EQ(clone, nullptr);
    EXPECT_EQ(source->size(), 7u);
}

TEST(Subsample, ClassBalancedThresholds) {
    // 30 rows of class 0 and 10 of class 1: class 1 keeps with probability rate, class 0 rate / 3.
    std::vector<unsigned char> labels(40, 0);
    for (int i = 30; i < 40; ++i) labels[i] = 1;
    const tProblem problem(labels, 2);
    // At rate 1, class 1 keeps every row (weight 10) and class 0 keeps each row with chance 1/3,
    // so at most its 30. Rate 3 raises class 0's chance to 1, so all 40 rows stay.
    const float one = 1.0f, three = 3.0f;
    auto lighterCertain = koML::classBalancedSubsample(&one, problem.view(40));
    EXPECT_EQ(lighterCertain->classWeight(1), 10.0f);
    EXPECT_LT(lighterCertain->classWeight(0), 30.0f + 1.0f);
    auto everything = koML::classBalancedSubsample(&three, problem.view(40));
    EXPECT_EQ(everything->size(), 40u);

    std::vector<unsigned char> many(40000, 0);
    for (int i = 30000; i < 40000; ++i) many[i] = 1;
    const tProblem large(many, 2);
    // A fixed seed makes the draws repeat from run to run.
    koML::testing::seedThreadRandom(11);
    const float half = 0.5f;
    // Class 1's 10000 rows at rate 0.5 and class 0's 30000 rows at 0.5 / 3 both expect 5000. Kept
    // rows keep their weight of 1, so a class weight counts rows.
    auto balanced = koML::classBalancedSubsample(&half, large.view(40000));
    // Expected 5000 of each class; the bounds are more than ten standard deviations wide.
    EXPECT_NEAR(balanced->classWeight(0), 5000.0f, 800.0f);
    EXPECT_NEAR(balanced->classWeight(1), 5000.0f, 800.0f);
}

TEST(Subsample, ClassBalancedLeavesDegenerateViewsAlone) {
    const tProblem problem({0, 0, 1}, 3); // class 2 has no rows: weight 0
    const float half = 0.5f;
    // Both runs start from seed 5. Had the class-balanced call drawn, the random subsample after
    // it would see different draws from the one made right after the second reseed.
    koML::testing::seedThreadRandom(5);
    auto unchanged = koML::classBalancedSubsample(&half, problem.view(3));
    auto afterNoDraw = koML::randomSubsample(&half, problem.view(3));
    koML::testing::seedThreadRandom(5);
    auto direct = koML::randomSubsample(&half, problem.view(3));
    // With a class of weight 0, the view comes back with all 3 rows.
    EXPECT_EQ(unchanged->size(), 3u);
    EXPECT_EQ(rowsOf(*afterNoDraw), rowsOf(*direct)); // no draw was consumed
    // An empty view, and a problem with no classes, also come back unchanged in size and class
    // count.
    auto empty = koML::classBalancedSubsample(&half, problem.view(0));
    EXPECT_EQ(empty->size(), 0u);
    const tProblem noClasses({}, 0);
    EXPECT_EQ(koML::classBalancedSubsample(&half, noClasses.view(0))->classCount(), 0u);
}

// A partition tree: a split on feature 1 by value set {1}; first child a leaf of rows 0 and 2,
// second a split on feature 0 at 2.5 with leaves of row 1 and row 3.
std::unique_ptr<koML::tPartitionNode<unsigned char>> sampleTree(const tProblem& problem) {
    // Each leaf owns a view of the given rows at weight 1.
    auto leaf = [&](std::vector<std::uint64_t> rows) {
        auto v = std::make_unique<LabeledDataSet<unsigned char>>(&problem.features);
        for (auto r : rows) v->addRow(r, 1.0f);
        return koML::makePartitionLeaf<unsigned char>(std::move(v));
    };
    // The third field is the split's weight, which the compact node must carry, as the 0.75
    // checked on the root shows.
    const koML::tSplitCandidate inner{0, koML::makeThresholdCondition(DataValue{2.5f}), 0.25f};
    auto innerSplit = koML::makePartitionSplit<unsigned char>(inner, leaf({1}), leaf({3}));
    auto innerNode = std::make_unique<koML::tPartitionNode<unsigned char>>(std::move(innerSplit));
    // The value set covers the 3 label values, with only value 1 set.
    const koML::tSplitCandidate outer{1, koML::makeValueSetCondition({false, true, false}), 0.75f};
    auto root = koML::makePartitionSplit<unsigned char>(outer, leaf({0, 2}), std::move(innerNode));
    return std::make_unique<koML::tPartitionNode<unsigned char>>(std::move(root));
}

TEST(ClassificationTree, ConvertsShapeConditionsAndLeaves) {
    const tProblem problem({0, 1, 2, 1}, 3);
    auto partition = sampleTree(problem);
    auto compact = koML::toClassificationTree(*partition);
    // Freeing the partition tree before reading the compact one shows that the conversion kept all
    // it needs.
    koML::deletePartitionNode(std::move(partition)); // the compact tree keeps nothing of it

    // In a node's variant, index 1 is a split and index 2 a leaf; in a condition's variant, index
    // 0 is a threshold value and index 1 a value-set pointer.
    const auto& root = *std::get<1>(*compact);
    EXPECT_EQ(root.featureIndex, 1u);
    EXPECT_EQ(root.weight, 0.75f);
    EXPECT_EQ(*std::get<1>(root.condition), (std::vector<bool>{false, true, false}));
    // The first leaf came from rows 0 and 2, with labels 0 and 2, so its weights are {1, 0, 1}.
    const auto& first = std::get<2>(*root.first);
    EXPECT_EQ(first.classCount, 3u);
    EXPECT_EQ(std::vector<float>(first.classWeights.get(), first.classWeights.get() + 3), (std::vector<float>{1, 0, 1}));
    const auto& inner = *std::get<1>(*root.second);
    EXPECT_EQ(inner.featureIndex, 0u);
    EXPECT_EQ(std::get<0>(inner.condition), DataValue{2.5f});
    EXPECT_EQ(std::get<2>(*inner.first).classWeights[1], 1.0f);
    EXPECT_EQ(std::get<2>(*inner.second).classWeights[1], 1.0f);

    // The copy must stay readable after the tree it came from is deleted.
    auto copy = koML::copyClassificationTree(*compact);
    koML::deleteClassificationNode(std::move(compact));
    EXPECT_EQ(*std::get<1>(std::get<1>(*copy)->condition), (std::vector<bool>{false, true, false}));

    // A leaf of a problem with zero classes converts to a leaf with classCount 0.
    const tProblem none({}, 0);
    auto single = koML::makePartitionLeaf<unsigned char>(std::make_unique<LabeledDataSet<unsigned char>>(&none.features));
    auto leaf = koML::toClassificationTree(*single);
    EXPECT_EQ(std::get<2>(*leaf).classCount, 0u);

    // Converting a default-constructed node must throw std::bad_variant_access.
    const koML::tPartitionNode<unsigned char> emptyNode;
    EXPECT_THROW(koML::toClassificationTree(emptyNode), std::bad_variant_access);
}

TEST(ClassificationTree, TreesOfAnyDepthConvertAndFree) {
    // A chain far deeper than a recursive walk could survive on the call stack.
    const tProblem problem({0, 1}, 2);
    const std::size_t depth = 200000;
    auto emptyLeaf = [&] {
        return koML::makePartitionLeaf<unsigned char>(std::make_unique<LabeledDataSet<unsigned char>>(&problem.features));
    };
    std::unique_ptr<koML::tPartitionNode<unsigned char>> node = emptyLeaf();
    // Each new split takes the chain built so far as its second child and an empty leaf as its
    // first, with feature index i and weight 0.
    for (std::size_t i = 0; i < depth; ++i) {
        const koML::tSplitCandidate candidate{i, koML::makeThresholdCondition(DataValue{1.0f}), 0.0f};
        node = std::make_unique<koML::tPartitionNode<unsigned char>>(
            koML::makePartitionSplit<unsigned char>(candidate, emptyLeaf(), std::move(node)));
    }
    auto compact = koML::toClassificationTree(*node);
    // node.reset() frees the partition chain of 200000 splits; later, compact.reset() and the
    // final assignment free the compact trees.
    node.reset();
    std::size_t levels = 0;
    // Walks down second children while the node is a split; each split adds one level, so the
    // count must equal depth.
    for (const koML::tClassificationNode* at = compact.get(); at->index() == 1; at = std::get<1>(*at)->second.get())
        ++levels;
    EXPECT_EQ(levels, depth);
    auto copy = koML::copyClassificationTree(*compact);
    compact.reset();
    // Assigning an empty tree releases the copy, after which root reads null.
    koML::tWeightedClassificationTree tree{std::move(copy), 1.0f};
    tree = koML::tWeightedClassificationTree{};
    EXPECT_EQ(tree.root, nullptr);
}

} // namespace
