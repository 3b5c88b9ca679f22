// Properties that hold for every random draw of every classification tree grower, checked over many
// grown trees: every tree type the start-up list registers (support/LearnerTypes.h).

#include "classifiers/ClassifierGrower.h"
#include "trees/ClassificationTree.h"
#include "growers/common/TreeGrowerRegistry.h"
#include "growers/distribution/DistScore.h"
#include "growers/common/SplitScore.h"
#include "growers/common/Problem.h"
#include "learners/GrowerFactory.h"
#include "support/LearnerTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace greedyTest;

namespace {

// One tree grower under test: its registered name, what its splits store, and whether it grows
// two-class trees only.
using learnerTypes::tSplitScore;
using tGrowerCase = learnerTypes::tTreeType;

// A value at or next to one of the 512 bin edges over [min, max] (edge k = k * ((max - min) / 512)
// + min in the value's type; every edge of 256 bins over the same bounds is one of them), or one
// of the bounds: where a bin of the histogram searches and the threshold test of the partition
// must agree to the last bit.
template <class V>
V nearEdge(V min, V max, std::size_t k, int side) {
    const V edge = static_cast<V>(k) * ((max - min) * (V(1) / V(512))) + min;
    if (side < 0) return std::nextafter(edge, -std::numeric_limits<V>::infinity());
    if (side > 0) return std::nextafter(edge, std::numeric_limits<V>::infinity());
    return edge;
}

// A random problem: float features with values beyond their bounds and NaN, a double feature,
// nominal features of 2 to 20 values (bool and unsigned codes), a void feature, a float feature of
// values at and next to the bin edges of its bounds, a float feature at +-3e38 (its bounds, whose
// difference overflows float), at the float limits, the infinities and NaN, and a double one at the
// double limits, 2 to 5 classes, weights 0 to 2. Features lean towards the class so that trees grow.
template <class T>
tProblem randomProblem(std::mt19937& random, std::size_t rowCount, std::size_t classCount) {
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    std::vector<T> labels(rowCount);
    for (auto&& label : labels) label = static_cast<T>(random() % classCount);
    auto lean = [&](std::size_t r) { return static_cast<float>(labels[r]) / static_cast<float>(classCount); };

    tProblem problem(rowCount);
    std::vector<float> f(rowCount), g(rowCount);
    std::vector<double> d(rowCount);
    std::vector<unsigned char> small(rowCount);
    std::vector<unsigned short> wide(rowCount);
    std::vector<bool> flag(rowCount);
    std::vector<float> edges(rowCount), far(rowCount);
    std::vector<double> limits(rowCount);
    const float edgeMin = 1.0f, edgeMax = 6.9f;
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float farValues[] = {-3e38f, -largest, -inf, 0.0f, 1.0f, 3e38f, largest, inf};
    constexpr double largestDouble = std::numeric_limits<double>::max();
    const double limitValues[] = {-largestDouble, -1e300, 0.0, 1e300, largestDouble};
    const std::size_t smallCount = 2 + random() % 6;
    for (std::size_t r = 0; r < rowCount; ++r) {
        const float u = uniform(random);
        f[r] = u < 0.03f ? std::numeric_limits<float>::quiet_NaN() : -0.1f + 1.2f * (0.5f * lean(r) + 0.5f * uniform(random));
        g[r] = 0.3f * lean(r) + 0.7f * uniform(random);
        d[r] = std::round(10.0 * (lean(r) + uniform(random))) - 10.0; // few distinct values
        small[r] = static_cast<unsigned char>((labels[r] + random() % 2) % smallCount);
        wide[r] = static_cast<unsigned short>(u < 0.5f ? labels[r] * 3 % 20 : random() % 20);
        flag[r] = uniform(random) < 0.3f + 0.4f * lean(r);
        // Neighbouring edges by class, so that rows of different classes lie one step apart on
        // both sides of an edge; now and then any edge.
        const std::size_t k = uniform(random) < 0.3f ? random() % 513 : 100 + labels[r] + random() % 2;
        edges[r] = nearEdge(edgeMin, edgeMax, k, static_cast<int>(random() % 3) - 1);
        const std::size_t pick = (labels[r] * 3 + random() % 4) % 8;
        far[r] = uniform(random) < 0.03f ? std::numeric_limits<float>::quiet_NaN() : farValues[pick];
        limits[r] = uniform(random) < 0.03f ? std::numeric_limits<double>::quiet_NaN() : limitValues[pick % 5];
    }
    problem.input<float>(numerical<float>("f", 0.0f, 1.0f), f);
    problem.input<unsigned char>(nominal<unsigned char>("small", smallCount), small);
    problem.voidInput("nothing");
    problem.input<double>(numerical<double>("d", -10.0, 10.0), d);
    problem.input<unsigned short>(nominal<unsigned short>("wide", 20), wide);
    problem.input<bool>(nominal<bool>("flag", 2), flag);
    problem.input<float>(numerical<float>("g", 0.0f, 1.0f), g);
    problem.input<float>(numerical<float>("edges", edgeMin, edgeMax), edges);
    problem.input<float>(numerical<float>("far", -3e38f, 3e38f), far);
    problem.input<double>(numerical<double>("limits", -largestDouble, largestDouble), limits);
    problem.output<T>(classCount, labels);
    return problem;
}

template <class T>
float sideWeight(const std::vector<float>& weights) {
    float total = 0.0f;
    for (float w : weights) total += w;
    return total;
}

float entropyOf(const std::vector<float>& weights, float total) {
    float h = 0.0f;
    for (float w : weights) {
        const float p = w / total;
        if (p > 0.0f) h -= p * std::log2(p);
    }
    return h;
}

template <class T>
void expectSameView(const koML::LabeledDataSet<T>& a, const koML::LabeledDataSet<T>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a.rows()[i].row, b.rows()[i].row);
        EXPECT_EQ(a.rows()[i].weight, b.rows()[i].weight);
    }
    EXPECT_EQ(a.total(), b.total());
    ASSERT_EQ(a.classCount(), b.classCount());
    for (std::size_t c = 0; c < a.classCount(); ++c) EXPECT_EQ(a.classWeight(c), b.classWeight(c));
}

// Walks the tree beside the rows that must reach each node: the root gets the grown view's rows,
// and every split hands each row to the child the attribute's test names, keeping their order.
// Checks the leaves hold exactly those rows, the stop rules and the stored scores.
template <class T>
void checkTree(const koML::tPartitionNode<T>& root, const koML::LabeledDataSet<T>& grown,
               const koML::tTreeSettings& settings, const tGrowerCase& grower) {
    struct tPending {
        const koML::tPartitionNode<T>* node;
        std::vector<koML::tWeightedIndex> rows;
        std::uint64_t depth;
    };
    const koML::tInputOutputFeatures& io = *grown.data;
    std::vector<tPending> pending{{&root, grown.rows(), 0}};
    while (!pending.empty()) {
        tPending current = std::move(pending.back());
        pending.pop_back();
        koML::LabeledDataSet<T> expected(&io);
        for (const auto& row : current.rows) expected.addRow(row);
        if (current.node->index() == 2) {
            expectSameView(leafView(*current.node), expected);
            continue;
        }
        const auto& split = splitOf(*current.node);
        EXPECT_LT(current.depth, settings.maxDepth);
        EXPECT_GT(expected.size(), settings.desiredLeafSize);
        const float total = expected.total();
        std::vector<float> all(expected.classWeights(), expected.classWeights() + expected.classCount());
        const bool distribution = grower.score == tSplitScore::distributionGain;
        const float entropy = distribution ? koML::entropyOfWeightsByReciprocal(all.data(), all.size(), total)
                                           : entropyOf(all, total);
        EXPECT_GT(entropy, 0.0f);

        const koML::Feature& feature = *io.inputs[split.featureIndex];
        std::vector<koML::tWeightedIndex> firstRows, secondRows;
        std::vector<float> first(expected.classCount()), second(expected.classCount());
        for (const auto& row : current.rows) {
            const bool toSecond = feature.attribute->test(split.condition, feature.get(row.row));
            (toSecond ? secondRows : firstRows).push_back(row);
            (toSecond ? second : first)[static_cast<std::size_t>(expected.label(row.row))] += row.weight;
        }
        // Each child holds rows of positive weight: no split moves every row to one side.
        EXPECT_FALSE(firstRows.empty() || secondRows.empty());
        EXPECT_GT(sideWeight<T>(first), 0.0f);
        EXPECT_GT(sideWeight<T>(second), 0.0f);
        const float firstWeight = sideWeight<T>(first);
        const float secondWeight = total - firstWeight;
        float score =
            (firstWeight * entropyOf(first, firstWeight) + secondWeight * entropyOf(second, secondWeight)) / total;
        if (distribution) {
            std::vector<float> exponents;
            koML::classExponents(expected, exponents);
            score = koML::distSplitScore(first.data(), firstWeight, second.data(), secondWeight, exponents.data(),
                                         first.size(), total);
        }
        if (grower.score == tSplitScore::classOneShare) EXPECT_EQ(split.score, expected.classWeight(1) / total);
        else EXPECT_NEAR(split.score, entropy - score, 1e-5f);

        pending.push_back({split.second.get(), std::move(secondRows), current.depth + 1});
        pending.push_back({split.first.get(), std::move(firstRows), current.depth + 1});
    }
}

// The compact tree has the same shape, conditions, scores and leaf class weights.
template <class T>
void checkCompact(const koML::tPartitionNode<T>& root) {
    auto compact = koML::toClassificationTree(root);
    std::vector<std::pair<const koML::tPartitionNode<T>*, const koML::tClassificationNode*>> pending{
        {&root, compact.get()}};
    while (!pending.empty()) {
        auto [node, made] = pending.back();
        pending.pop_back();
        ASSERT_EQ(node->index(), made->index());
        if (node->index() == 2) {
            const auto& view = leafView(*node);
            const auto& leaf = std::get<2>(*made);
            ASSERT_EQ(leaf.classCount, view.classCount());
            for (std::size_t c = 0; c < view.classCount(); ++c) EXPECT_EQ(leaf.classWeights[c], view.classWeight(c));
            continue;
        }
        const auto& split = splitOf(*node);
        const auto& compactSplit = *std::get<1>(*made);
        EXPECT_EQ(compactSplit.featureIndex, split.featureIndex);
        EXPECT_EQ(compactSplit.weight, split.score);
        EXPECT_TRUE(sameCondition(compactSplit.condition, split.condition));
        pending.push_back({split.first.get(), compactSplit.first.get()});
        pending.push_back({split.second.get(), compactSplit.second.get()});
    }
}

template <class T>
void growManyTrees(const tGrowerCase& grower, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::size_t splits = 0;
    for (int round = 0; round < 12; ++round) {
        const std::size_t rowCount = random() % 1500;
        const std::size_t classCount = std::is_same_v<T, bool> ? 2 : 2 + random() % 4;
        tProblem problem = randomProblem<T>(random, rowCount, classCount);
        std::vector<float> weights(rowCount);
        for (float& w : weights) w = static_cast<float>(random() % 5) * 0.5f;
        auto view = problem.view<T>(weights);
        const auto before = view->clone();
        const float proportions[] = {0.3f, 0.7f, 1.0f};
        const std::uint64_t depth = random() % 14;
        // Now and then no depth limit at all: the data alone ends the growing.
        const koML::tTreeSettings settings{depth == 13 ? ~0ull : depth, random() % 6, proportions[random() % 3]};

        auto root = koML::makeTreeGrower<T>(grower.name, settings)->grow(*view);
        expectSameView(*view, *before);
        checkTree(*root, *view, settings, grower);
        checkCompact(*root);
        splits += countSplits(*root);
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(splits, 12u); // the problems are meant to grow real trees
}

template <class T>
void growManyTreesWithEveryGrower(std::uint32_t seed) {
    const std::vector<tGrowerCase> growerCases = learnerTypes::treeTypes();
    ASSERT_FALSE(growerCases.empty());
    for (const tGrowerCase& grower : growerCases) {
        if (grower.twoClass && !std::is_same_v<T, bool>) continue;
        SCOPED_TRACE(grower.name);
        growManyTrees<T>(grower, seed);
    }
}

// A forest of every grower at concurrency 1 and 16 learns a problem that one feature separates.
template <unsigned N>
void growForests() {
    const std::size_t n = 600;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    tProblem problem(n);
    std::vector<float> x(n), noise(n);
    std::vector<unsigned char> labels(n);
    for (std::size_t r = 0; r < n; ++r) {
        labels[r] = static_cast<unsigned char>(r % 3);
        x[r] = (static_cast<float>(labels[r]) + 0.2f + 0.6f * uniform(random)) / 3.0f;
        noise[r] = uniform(random);
    }
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), x);
    problem.input<float>(numerical<float>("noise", 0.0f, 1.0f), noise);
    problem.output<unsigned char>(3, labels);
    auto view = problem.view<unsigned char>();
    for (const tGrowerCase& grower : learnerTypes::treeTypes()) {
        if (grower.twoClass) continue;
        SCOPED_TRACE(grower.name);
        auto trees = koML::makeTreeGrower<unsigned char>(grower.name, koML::tTreeSettings{16, 1, 1.0f});
        auto forest = koML::makeForestGrower<unsigned char, N, false>("ClassicForest", koML::tForestSettings{24, 1.0f, 0.0f},
                                                                      std::move(trees));
        auto classifier = forest->getClassifier(*view);
        std::size_t right = 0;
        for (std::size_t r = 0; r < n; ++r)
            right += classifier->predict(koML::readInstance(problem.io.inputs, r)).first == labels[r];
        EXPECT_GT(right, n * 95 / 100);
    }
}

} // namespace

TEST(TreeGrowerProperties, BoolLabels) { growManyTreesWithEveryGrower<bool>(1); }
TEST(TreeGrowerProperties, UnsignedCharLabels) { growManyTreesWithEveryGrower<unsigned char>(2); }
TEST(TreeGrowerProperties, UnsignedShortLabels) { growManyTreesWithEveryGrower<unsigned short>(3); }
TEST(TreeGrowerProperties, UnsignedIntLabels) { growManyTreesWithEveryGrower<unsigned int>(4); }
TEST(TreeGrowerProperties, UnsignedLongLongLabels) { growManyTreesWithEveryGrower<unsigned long long>(5); }

TEST(TreeGrowerForests, ConcurrencyOne) { growForests<1u>(); }
TEST(TreeGrowerForests, ConcurrencySixteen) { growForests<16u>(); }
