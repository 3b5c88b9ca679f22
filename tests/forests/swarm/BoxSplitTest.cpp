#include "core/DataSet.h"
#include "core/FeatureTable.h"
#include "core/Random.h"
#include "forests/swarm/BoxSplit.h"
#include "growers/common/Problem.h"
#include "growers/common/SplitScore.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using greedyTest::nominal;
using greedyTest::numerical;
using greedyTest::tProblem;
using koML::DataValue;
using koML::DynamicArray;

// A position of n coordinates (padded to whole blocks).
struct tPosition {
    std::vector<float> values;
    DynamicArray array;
    explicit tPosition(std::vector<float> v) : values(std::move(v)) {
        const auto n = static_cast<std::uint32_t>(values.size());
        values.resize((values.size() + 3) / 4 * 4);
        array = DynamicArray(values.data(), n);
    }
};

// One node's search over a problem: the feature sample, the feature table and the fitness context.
struct tNode {
    std::vector<std::size_t> sample;
    std::unique_ptr<koML::tFeatureTable> table;
    koML::tBoxBuilderContext box;
    std::unique_ptr<koML::LabeledDataSet<unsigned char>> view;
    koML::tBoxFitnessContext context;

    tNode(const tProblem& problem, std::vector<std::size_t> features, const std::vector<float>& weights = {})
        : sample(std::move(features)), table(koML::makeFeatureTable(problem.io)), box{&sample, table.get()},
          view(problem.view<unsigned char>(weights)),
          context(box, problem.io, view->rows(), labelsOf(*view), view->classCount(), view->total()) {}

    static std::vector<std::size_t> labelsOf(const koML::LabeledDataSet<unsigned char>& view) {
        std::vector<std::size_t> labels;
        for (const koML::tWeightedIndex& row : view.rows()) labels.push_back(view.label(row.row));
        return labels;
    }
};

// -(weighted mean entropy in bits) of two sides of a two-class split, in double precision.
// The coordinates of a node's search space: one per lower bound that the sampled attributes give.
std::size_t coordinates(const tNode& node) {
    std::vector<float> lower, upper;
    for (std::size_t f : node.sample) node.table->attributes[f]->appendBounds(lower, upper);
    return lower.size();
}

double expectedFitness(std::vector<double> outside, std::vector<double> inside) {
    auto weighted = [](const std::vector<double>& side) {
        double total = 0.0, h = 0.0;
        for (double w : side) total += w;
        for (double w : side)
            if (w > 0) h -= (w / total) * std::log2(w / total);
        return total * h;
    };
    double total = 0.0;
    for (double w : outside) total += w;
    for (double w : inside) total += w;
    return -(weighted(outside) + weighted(inside)) / total;
}

TEST(BoxFitness, WorkedFigures) {
    // x = 1 2 3 4 with labels 0 0 1 1, and a fifth row of weight 0.
    tProblem problem(5);
    problem.input<float>(numerical<float>("x", 0.0f, 10.0f), {1, 2, 3, 4, 10});
    problem.output<unsigned char>(2, {0, 0, 1, 1, 0});
    tNode node(problem, {0}, {1, 1, 1, 1, 0});
    struct tCase {
        float threshold;
        std::vector<double> outside;
        std::vector<double> inside;
    };
    const std::vector<tCase> cases{
        {2.5f, {2, 0}, {0, 2}},  // both sides pure: 0, the best there is
        {0.0f, {0, 0}, {2, 2}},  // everything inside: minus the node's entropy, -1
        {1.5f, {1, 0}, {1, 2}},  // -(3 × H(1/3, 2/3)) / 4
        {2.0f, {1, 0}, {1, 2}},  // a threshold equal to a value takes that value in
        {3.5f, {2, 1}, {0, 1}},
        {11.0f, {2, 2}, {0, 0}}, // everything outside (above the bounds too)
    };
    for (const tCase& c : cases) {
        tPosition position({c.threshold});
        EXPECT_NEAR(node.context.fitness(position.array), expectedFitness(c.outside, c.inside), 1e-6) << c.threshold;
    }
    tPosition perfect({2.5f});
    EXPECT_EQ(node.context.fitness(perfect.array), 0.0f);
    // The weight-0 row changes nothing wherever it falls.
    tProblem without(4);
    without.input<float>(numerical<float>("x", 0.0f, 10.0f), {1, 2, 3, 4});
    without.output<unsigned char>(2, {0, 0, 1, 1});
    tNode fourRows(without, {0});
    for (float t : {0.0f, 1.5f, 3.0f, 11.0f}) {
        tPosition position({t});
        EXPECT_EQ(node.context.fitness(position.array), fourRows.context.fitness(position.array)) << t;
    }
}

TEST(BoxFitness, CoordinatesAndConditions) {
    // c: nominal (ordered) with three values; x: f32; n: i32 in [0, 10].
    tProblem problem(6);
    problem.input<unsigned char>(nominal<unsigned char>("c", 3, true), {0, 1, 2, 0, 1, 2});
    problem.input<float>(numerical<float>("x", 0.0f, 10.0f), {1, 2, 3, 4, 5, 6});
    problem.input<int>(numerical<int>("n", 0, 10), {2, 3, 4, 5, 6, 7});
    problem.output<unsigned char>(2, {0, 0, 1, 1, 1, 1});

    // The numerical threshold after a nominal feature of three values is the fourth coordinate.
    tNode node(problem, {0, 1});
    EXPECT_EQ(coordinates(node), 4u);
    tPosition position({1.0f, 0.0f, 1.0f, 2.5f});
    for (int build = 0; build < 50; ++build) { // coordinates 1 and 0 are certain, whatever the draws
        const std::vector<koML::tBoxCondition> box = koML::makeBoxSplit(node.box, position.array);
        ASSERT_EQ(box.size(), 2u);
        EXPECT_EQ(box[0].featureIndex, 0u);
        EXPECT_EQ(*std::get<1>(box[0].condition), (std::vector<bool>{true, false, true}));
        EXPECT_EQ(box[1].featureIndex, 1u);
        EXPECT_EQ(std::get<0>(box[1].condition), DataValue(2.5f));
        EXPECT_EQ(node.context.insideFlags(box), (std::vector<unsigned char>{0, 0, 1, 1, 0, 1}));
    }
    // Codes 0 and 2 and x >= 2.5: rows 2, 3 and 5 (all of label 1) inside.
    EXPECT_NEAR(node.context.fitness(position.array), expectedFitness({2, 1}, {0, 3}), 1e-6);

    // 4.7 on an integer feature is the threshold 4, and the row holding 4 is inside.
    tNode integer(problem, {2});
    tPosition four({4.7f});
    const std::vector<koML::tBoxCondition> box = koML::makeBoxSplit(integer.box, four.array);
    EXPECT_EQ(std::get<0>(box[0].condition), DataValue(4));
    EXPECT_EQ(integer.context.insideFlags(box), (std::vector<unsigned char>{0, 0, 1, 1, 1, 1}));

    // An empty sample: no coordinates, an empty box, every row inside.
    tNode empty(problem, {});
    tPosition nothing({});
    EXPECT_EQ(coordinates(empty), 0u);
    EXPECT_TRUE(koML::makeBoxSplit(empty.box, nothing.array).empty());
    EXPECT_EQ(empty.context.insideFlags({}), std::vector<unsigned char>(6, 1));
    EXPECT_NEAR(empty.context.fitness(nothing.array), expectedFitness({0, 0}, {2, 4}), 1e-6);
}

// The compact columns decide every row as IAttribute::test decides it on the row's values, for
// every kind of input.
TEST(BoxFitness, CompactColumnsAgreeWithTheAttributes) {
    constexpr std::size_t rows = 64;
    koML::testing::seedThreadRandom(11);
    std::vector<bool> b(rows);
    std::vector<unsigned char> u8(rows);
    std::vector<long long> i64(rows);
    std::vector<double> f64(rows);
    std::vector<unsigned short> codes(rows);
    std::vector<unsigned char> labels(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        b[r] = r % 3 == 0;
        u8[r] = static_cast<unsigned char>((r * 37) % 256);
        i64[r] = static_cast<long long>(r * 7919 % 101) - 50;
        f64[r] = r % 9 == 0 ? std::nan("") : static_cast<double>(r) * 0.37 - 10.0;
        codes[r] = static_cast<unsigned short>(r % 5);
        labels[r] = static_cast<unsigned char>(r % 3);
    }
    tProblem problem(rows);
    problem.input<bool>(numerical<bool>("b", false, true), b);
    problem.input<unsigned char>(numerical<unsigned char>("u8", 0, 255), u8);
    problem.input<long long>(numerical<long long>("i64", -50, 50), i64);
    problem.input<double>(numerical<double>("f64", -10.0, 14.0), f64);
    problem.input<unsigned short>(nominal<unsigned short>("n", 5), codes);
    problem.voidInput("v");
    problem.output<unsigned char>(3, labels);
    tNode node(problem, {4, 0, 1, 5, 2, 3});
    ASSERT_EQ(coordinates(node), 10u);
    // The numerical features alone, with unit weights (counted) and with weights 2 (summed): the
    // same shares, so the same fitness to the bit.
    tNode unit(problem, {0, 1, 5, 2, 3});
    tNode twice(problem, {0, 1, 5, 2, 3}, std::vector<float>(rows, 2.0f));
    std::vector<float> lower, upper;
    for (std::size_t f : node.sample) node.table->attributes[f]->appendBounds(lower, upper);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<float> coordinates;
        for (std::size_t d = 0; d < lower.size(); ++d)
            coordinates.push_back(lower[d] + (upper[d] - lower[d]) * koML::randomFloat());
        tPosition position(coordinates);
        const std::vector<koML::tBoxCondition> box = koML::makeBoxSplit(node.box, position.array);
        const std::vector<unsigned char> flags = node.context.insideFlags(box);
        for (std::size_t r = 0; r < rows; ++r) {
            const bool holds = koML::boxHolds(*node.table, box, koML::readInstance(problem.io.inputs, r));
            ASSERT_EQ(flags[r] != 0, holds) << trial << " " << r;
        }
        tPosition numerical(std::vector<float>(coordinates.begin() + 5, coordinates.end()));
        EXPECT_EQ(unit.context.fitness(numerical.array), twice.context.fitness(numerical.array)) << trial;
    }
}

// The fitness of a position as the box is defined: every row of the view in order, inside when
// every condition holds, its weight summed into its side's class and total in single precision.
float rowByRowFitness(const tNode& node, const tProblem& problem, const DynamicArray& position) {
    const std::vector<koML::tBoxCondition> box = koML::makeBoxSplit(node.box, position);
    const std::size_t classes = node.view->classCount();
    std::vector<float> sums(2 * classes, 0.0f);
    float totals[2] = {0.0f, 0.0f};
    for (const koML::tWeightedIndex& row : node.view->rows()) {
        const bool in = koML::boxHolds(*node.table, box, koML::readInstance(problem.io.inputs, row.row));
        sums[(in ? classes : 0) + node.view->label(row.row)] += row.weight;
        totals[in ? 1 : 0] += row.weight;
    }
    float sum = totals[0] * koML::entropyOfWeightsByReciprocal(sums.data(), classes, totals[0]);
    sum = totals[1] * koML::entropyOfWeightsByReciprocal(sums.data() + classes, classes, totals[1]) + sum;
    return -(sum / node.view->total());
}

void edgesAgreeWithTheRowByRowFigure(std::size_t rows) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> x(rows);
    std::vector<int> n(rows);
    std::vector<unsigned char> c(rows);
    std::vector<unsigned char> labels(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        x[r] = r % 7 == 3 ? nan : 1.0f + static_cast<float>((r * 13) % 17) * 0.5f; // 1 .. 9 and NaN
        n[r] = static_cast<int>((r * 5) % 11) - 5;                                   // -5 .. 5
        c[r] = static_cast<unsigned char>(r % 3);                                    // code 3 never occurs
        labels[r] = static_cast<unsigned char>((r / 3 + r % 2) % 3);
    }
    tProblem problem(rows);
    problem.input<float>(numerical<float>("x", 0.0f, 10.0f), x);
    problem.input<int>(numerical<int>("n", -10, 10), n);
    problem.input<unsigned char>(nominal<unsigned char>("c", 4), c);
    problem.output<unsigned char>(3, labels);
    std::vector<float> weights;
    for (std::size_t r = 0; r < rows; ++r) weights.push_back(0.1f + static_cast<float>(r % 4) * 0.7f);
    // Coordinates: the threshold on x, the threshold on n, then one per value of c (0 or 1, so
    // that the value sets are certain).
    const float above = std::nextafter(1.0f, 2.0f);
    const std::vector<std::vector<float>> positions{
        {0.0f, -10.0f, 1, 1, 1, 0}, // every row inside (code 3 out of the set, and held by no row)
        {1.0f, -5.0f, 1, 1, 1, 0},  // thresholds at the smallest values: still every row
        {above, -4.9f, 1, 1, 1, 1}, // just above them: x's smallest and n's -5 leave (n: -4)
        {9.0f, 5.0f, 1, 1, 1, 1},   // at the largest values
        {9.5f, 0.0f, 1, 1, 1, 1},   // above every x: only the NaN rows stay
        {nan, 0.0f, 1, 1, 1, 1},    // a NaN threshold takes every row in
        {0.0f, 6.0f, 1, 1, 1, 1},   // above every n: no row inside
        {0.0f, -10.0f, 0, 0, 0, 1}, // only the code that no row holds: no row inside
        {0.0f, -10.0f, 1, 0, 1, 0}, // some codes
        {4.0f, 1.0f, 0, 1, 1, 0},   // all three narrow
    };
    for (const std::vector<float>& weighting : {std::vector<float>{}, weights}) {
        tNode node(problem, {0, 1, 2}, weighting);
        for (std::size_t p = 0; p < positions.size(); ++p) {
            tPosition position(positions[p]);
            const float expected = rowByRowFitness(node, problem, position.array);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(node.context.fitness(position.array)),
                      std::bit_cast<std::uint32_t>(expected))
                << rows << " rows, position " << p << (weighting.empty() ? ", unit weights" : ", weights");
            const std::vector<koML::tBoxCondition> box = koML::makeBoxSplit(node.box, position.array);
            const std::vector<unsigned char>& flags = node.context.insideFlags(box);
            for (std::size_t r = 0; r < rows; ++r)
                ASSERT_EQ(flags[r] != 0, koML::boxHolds(*node.table, box, koML::readInstance(problem.io.inputs, r)))
                    << rows << " rows, position " << p << ", row " << r;
        }
    }
    koML::testing::seedThreadRandom(rows);
    for (const std::vector<float>& weighting : {std::vector<float>{}, weights}) {
        tNode node(problem, {0, 1, 2}, weighting);
        for (int trial = 0; trial < 400; ++trial) {
            std::vector<float> coordinates{11.0f * koML::randomFloat() - 0.5f, 22.0f * koML::randomFloat() - 11.0f};
            for (int v = 0; v < 4; ++v) coordinates.push_back(koML::randomFloat() < 0.5f ? 0.0f : 1.0f);
            tPosition position(coordinates);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(node.context.fitness(position.array)),
                      std::bit_cast<std::uint32_t>(rowByRowFitness(node, problem, position.array)))
                << rows << " rows, trial " << trial << (weighting.empty() ? ", unit weights" : ", weights");
        }
    }
}

// Boxes whose conditions hold for every row of the node, for none or for some: the fitness is the
// row-by-row figure to the bit, with unit weights (rows counted by class) and with other weights
// (summed in view order), NaN values (which every threshold takes in) and a value no row holds;
// then many random boxes, whose scores come back from the node's table of scores or not.
TEST(BoxFitness, EdgesOfTheNodesValuesAgreeWithTheRowByRowFigure) {
    for (std::size_t rows : {40u, 300u})
        edgesAgreeWithTheRowByRowFigure(rows);
}
// Every evaluation draws one number per nominal value, also when an earlier condition already
// leaves the box without rows: the draws that follow are the same whichever rows a box holds.
TEST(BoxFitness, ValueSetsAreDrawnWhateverTheBoxHolds) {
    constexpr std::size_t rows = 30;
    std::vector<float> x(rows);
    std::vector<unsigned char> c(rows);
    std::vector<unsigned char> labels(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        x[r] = static_cast<float>(r % 10);
        c[r] = static_cast<unsigned char>(r % 5);
        labels[r] = static_cast<unsigned char>((r % 5 + r / 10) % 2);
    }
    tProblem problem(rows);
    problem.input<float>(numerical<float>("x", 0.0f, 20.0f), x);
    problem.input<unsigned char>(nominal<unsigned char>("c", 5), c);
    problem.output<unsigned char>(2, labels);
    tNode node(problem, {0, 1});
    const std::vector<float> half(5, 0.5f);
    auto probes = [&](float firstThreshold) {
        std::vector<float> coordinates{firstThreshold};
        coordinates.insert(coordinates.end(), half.begin(), half.end());
        tPosition first(coordinates);
        (void)node.context.fitness(first.array);
        coordinates[0] = 3.0f;
        tPosition probe(coordinates);
        std::vector<float> figures;
        for (int i = 0; i < 20; ++i) figures.push_back(node.context.fitness(probe.array));
        return figures;
    };
    for (std::uint64_t seed : {3u, 4u}) {
        koML::testing::seedThreadRandom(seed);
        const std::vector<float> afterAnEmptyBox = probes(15.0f); // no row reaches 15
        koML::testing::seedThreadRandom(seed);
        EXPECT_EQ(probes(2.0f), afterAnEmptyBox) << seed;
    }
}

} // namespace
