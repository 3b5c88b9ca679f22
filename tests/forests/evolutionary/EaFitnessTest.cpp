/*
 * Checks that the evolutionary search scores a tree by its plain accuracy over a view's rows. Each
 * test builds a view, wraps it in tFitnessRows, flattens a tree against that object's feature
 * table, and then asks for a fitness or for per-class counts. The cases cover fixed small trees, a
 * kept known score, random trees over five kinds of split test checked against the tree
 * classifier, and counts for grafted children and mutants checked against a full recount of the
 * new tree.
 */
#include "EaTestSupport.h"
#include "classifiers/ClassifierTestSupport.h"
#include "classifiers/TreeClassifier.h"
#include "core/DataSet.h"
#include "core/Random.h"
#include "forests/evolutionary/EaFitness.h"
#include "forests/evolutionary/UnreachableBranches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace eaTest;
using koML::tClassificationNode;
namespace ea = koML::ea;

template <class T>
class EaTreeFitness : public ::testing::Test {};
TYPED_TEST_SUITE(EaTreeFitness, tovanTest::LabelTypes);

// A split of f0 at 5 (x >= 5 to the second child) between two leaves.
std::unique_ptr<tClassificationNode> atFive(std::vector<float> below, std::vector<float> above) {
    // The leaf weights choose the prediction: {3, 0} says class 0 and {0, 3} says class 1.
    return tovanTest::split(0, 5.0f, tovanTest::leaf(std::move(below)), tovanTest::leaf(std::move(above)));
}

TYPED_TEST(EaTreeFitness, AccuracyOfTheTreeAloneOnEveryRow) {
    using T = TypeParam;
    struct tCase {
        const char* name;
        std::vector<float> xs;
        std::vector<unsigned> labels;
        std::vector<float> rowWeights;
        std::unique_ptr<tClassificationNode> tree;
        float fitness;
    };
    std::vector<tCase> cases;
    cases.push_back({"every row right", {1, 2, 7, 8}, {0, 0, 1, 1}, {}, atFive({3, 0}, {0, 3}), 1.0f});
    cases.push_back({"every row wrong", {1, 2, 7, 8}, {0, 0, 1, 1}, {}, atFive({0, 3}, {3, 0}), 0.0f});
    // x = 1 (label 1, weight 5) reaches {3, 0} and is wrong, while x = 7 (label 1, weight 1) is
    // right. Counting rows gives 1/2; weighting them would give 1/6.
    cases.push_back({"row weights do not count", {1, 7}, {1, 1}, {5.0f, 1.0f}, atFive({3, 0}, {0, 3}), 0.5f});
    // The tie {2, 2} predicts class 0, so only the first of the three rows is right: 1/3.
    cases.push_back({"a leaf predicts its first maximum", {1, 2, 3}, {0, 1, 1}, {}, tovanTest::leaf({2, 2}), 1.0f / 3.0f});
    cases.push_back({"a leaf of no weight predicts class 0", {1, 2, 3}, {0, 1, 1}, {}, tovanTest::leaf({0, 0}),
                     1.0f / 3.0f});
    // x = 1 (label 0) is right, x = 7 (label 0) reaches {0, 3} and is wrong, and x = 8 (label 1)
    // is right: 2/3.
    cases.push_back({"two of three rows", {1, 7, 8}, {0, 0, 1}, {}, atFive({3, 0}, {0, 3}), 2.0f / 3.0f});
    // With no rows the accuracy is 0/0, which the test expects to come out as NaN.
    cases.push_back({"no rows", {}, {}, {}, atFive({3, 0}, {0, 3}), std::numeric_limits<float>::quiet_NaN()});
    for (tCase& c : cases) {
        std::vector<T> labels(c.labels.begin(), c.labels.end());
        // The second feature is all zeros, so only x decides the path through the tree.
        const tTwoFeatures<T> data(c.xs, std::vector<unsigned char>(c.xs.size(), 0), labels, 2);
        const auto view = data.problem.template view<T>(c.rowWeights);
        const ea::tFitnessRows<T> rows(*view);
        const ea::tFlatTree tree = flat(*c.tree, rows.featureTable());
        // notEvaluated asks evaluateFitness to compute the score. The tree must come back with the
        // same tokens.
        const ea::tIndividual scored = ea::evaluateFitness<T>(ea::tIndividual{tree, ea::notEvaluated}, rows);
        EXPECT_EQ(tokensOf(scored.tree).tokens, tokensOf(*c.tree).tokens) << c.name;
        if (std::isnan(c.fitness)) {
            EXPECT_TRUE(std::isnan(scored.weight)) << c.name;
        } else {
            // The check is exact, so the score must equal the float quotient written in the case.
            EXPECT_EQ(scored.weight, c.fitness) << c.name;
        }
    }
}

// This tree gets both rows wrong, so a computed score would be 0. Keeping 0.75 and NaN shows that
// the given weight is returned as it is, and that NaN does not count as unscored.
TYPED_TEST(EaTreeFitness, AKnownFitnessIsKept) {
    using T = TypeParam;
    const tTwoFeatures<T> data({1, 7}, {0, 0}, {T(0), T(1)}, 2);
    const auto view = data.problem.template view<T>();
    const ea::tFitnessRows<T> rows(*view);
    for (float known : {0.75f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const ea::tIndividual scored =
            ea::evaluateFitness<T>(ea::tIndividual{flat(*atFive({0, 3}, {3, 0}), rows.featureTable()), known}, rows);
        if (std::isnan(known)) {
            EXPECT_TRUE(std::isnan(scored.weight));
        } else {
            EXPECT_EQ(scored.weight, known);
        }
    }
}

// Rows over five inputs, one per kind of split test: f0 f32 and f2 f64 (thresholds, with NaN and
// infinite values among them), f1 nominal u8 and f3 nominal bool (value sets), f4 numerical u8 (a
// threshold the attribute tests itself).
template <class T>
struct tFiveFeatures {
    // `problem` holds `count` rows.
    tFiveFeatures(std::size_t count, std::size_t classCount, std::mt19937_64& random) : problem(count) {
        const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), -0.0f};
        std::vector<float> f0;
        std::vector<double> f2;
        std::vector<unsigned char> f1, f4;
        std::vector<bool> f3;
        std::vector<T> labels;
        for (std::size_t r = 0; r < count; ++r) {
            // Every 17th f0 value is special, picked by r % 4: row 0 is NaN, 17 is +inf, 34 is
            // -inf, 51 is -0. The other values run from 0 to 9.99 in steps of 0.01.
            f0.push_back(r % 17 == 0 ? specials[r % 4] : static_cast<float>(random() % 1000) / 100.0f);
            // Every 13th f2 value is special in the same way.
            f2.push_back(r % 13 == 0 ? static_cast<double>(specials[r % 4]) : static_cast<double>(random() % 1000) / 100.0);
            f1.push_back(static_cast<unsigned char>(random() % 4));
            f3.push_back(random() % 2 == 1);
            f4.push_back(static_cast<unsigned char>(random() % 10));
            labels.push_back(koML::labelOfClass<T>(random() % classCount));
        }
        // The inputs are added in order f0 to f4. randomTree picks the kind of condition by that
        // feature number.
        problem.input<float>(greedyTest::numerical<float>("f0", 0.0f, 10.0f), f0);
        problem.input<unsigned char>(greedyTest::nominal<unsigned char>("f1", 4), f1);
        problem.input<double>(greedyTest::numerical<double>("f2", 0.0, 10.0), f2);
        problem.input<bool>(greedyTest::nominal<bool>("f3", 2), f3);
        problem.input<unsigned char>(greedyTest::numerical<unsigned char>("f4", 0, 9), f4);
        problem.output<T>(classCount, labels);
    }
    greedyTest::tProblem problem;
};

// A random tree of `splits` splits on the given features, leaves of random class weights (some 0,
// some tied).
std::unique_ptr<tClassificationNode> randomTree(std::size_t splits, const std::vector<std::uint64_t>& features,
                                                std::size_t classes, std::mt19937_64& random) {
    // Class weights of 0, 1 or 2 make all-zero leaves and tied leaves likely.
    const auto leaf = [&] {
        std::vector<float> weights;
        for (std::size_t c = 0; c < classes; ++c) weights.push_back(static_cast<float>(random() % 3));
        return tovanTest::leaf(std::move(weights));
    };
    // The tree starts as one leaf. Each round turns one leaf, reached by a coin-flip descent, into
    // a split with two new leaves.
    std::unique_ptr<tClassificationNode> root = leaf();
    for (std::size_t s = 0; s < splits; ++s) {
        tClassificationNode* node = root.get();
        while (node->index() == 1) node = random() % 2 ? std::get<1>(*node)->second.get() : std::get<1>(*node)->first.get();
        const std::uint64_t feature = features[random() % features.size()];
        koML::SplitCondition condition;
        // Each threshold has the type of its feature's column: float and double from 0 to 10,
        // unsigned char from 0 to 9.
        if (feature == 0) condition = koML::makeThresholdCondition(koML::DataValue(static_cast<float>(random() % 11)));
        if (feature == 2) condition = koML::makeThresholdCondition(koML::DataValue(static_cast<double>(random() % 11)));
        if (feature == 4) condition = koML::makeThresholdCondition(koML::DataValue(static_cast<unsigned char>(random() % 10)));
        if (feature == 1 || feature == 3) {
            // The value set has one flag per nominal value: four for f1 and two for f3.
            std::vector<bool> set(feature == 1 ? 4 : 2);
            for (std::size_t i = 0; i < set.size(); ++i) set[i] = random() % 2 == 1;
            condition = koML::makeValueSetCondition(std::move(set));
        }
        *node = std::move(*std::make_unique<tClassificationNode>(std::make_unique<koML::tClassificationSplit>(
            feature, std::move(condition), 0.0f, leaf(), leaf())));
    }
    return root;
}

// Every kind of test, alone in a tree (each has a walk of its own) and mixed.
TYPED_TEST(EaTreeFitness, AgreesWithTheTreeClassifierOnRandomTreesAndRows) {
    using T = TypeParam;
    const std::size_t classes = std::is_same_v<T, bool> ? 2 : 4;
    std::mt19937_64 random(47);
    // 301 rows include several special values in both f0 and f2.
    const tFiveFeatures<T> data(301, classes, random);
    const auto view = data.problem.template view<T>();
    const ea::tFitnessRows<T> rows(*view);
    // Round % 6 cycles through each feature alone and then all five mixed.
    const std::vector<std::vector<std::uint64_t>> featureSets{{0}, {2}, {1}, {3}, {4}, {0, 1, 2, 3, 4}};
    for (int round = 0; round < 36; ++round) {
        // Round r grows r splits, so the trees range from 0 to 35 splits.
        auto tree = randomTree(static_cast<std::size_t>(round), featureSets[round % featureSets.size()], classes, random);
        const float fitness = rows.fitness(flat(*tree, rows.featureTable()));
        const koML::TreeClassifier<T> classifier(koML::makeFeatureTable(data.problem.io), std::move(tree));
        std::size_t correct = 0;
        for (const koML::tWeightedIndex& index : view->rows())
            correct += classifier.predict(koML::readInstance(view->data->inputs, index.row)).first == view->label(index.row);
        // The reference accuracy counts each row once, so the fitness must match it exactly.
        EXPECT_EQ(fitness, static_cast<float>(correct) / static_cast<float>(view->size())) << round;
    }
}

// Equal only if every class has the same correct and wrong counts.
bool sameCounts(const std::vector<ea::tClassCounts>& a, const std::vector<ea::tClassCounts>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t c = 0; c < a.size(); ++c)
        if (a[c].correct != b[c].correct || a[c].wrong != b[c].wrong) return false;
    return true;
}

// A child's counts follow from its second parent's by walking only the rows that reach the graft;
// a mutated individual's by walking only the rows that reach the changed split. Both must be the
// counts of the whole new tree.
TEST(EaTreeCounts, AChildsAndAMutantsCountsAreThoseOfTheirWholeTree) {
    // Seeds the thread's random source before the mutations below.
    koML::testing::seedThreadRandom(53);
    std::mt19937_64 random(59);
    const tFiveFeatures<unsigned char> data(203, 3, random);
    const auto view = data.problem.view<unsigned char>();
    const ea::tFitnessRows<unsigned char> rows(*view);
    const koML::tFeatureTable& table = rows.featureTable();
    const std::vector<std::vector<std::uint64_t>> featureSets{{0}, {1, 3}, {0, 1, 2, 3, 4}};
    for (int round = 0; round < 30; ++round) {
        const auto& features = featureSets[round % featureSets.size()];
        const ea::tFlatTree into = flat(*randomTree(static_cast<std::size_t>(round % 12), features, 3, random), table);
        const ea::tFlatTree from = flat(*randomTree(static_cast<std::size_t>(round % 9), features, 3, random), table);
        const std::vector<ea::tClassCounts> intoCounts = rows.counts(into);
        for (std::size_t w = 0; w < into.size(); ++w) {
            // Spreads the donor position v over `from`'s nodes as w and round change.
            const std::size_t v = (w * 5 + static_cast<std::size_t>(round)) % from.size();
            const ea::tFlatTree child = ea::graftWithoutUnreachableBranches(into, w, from, v, table);
            // graftCounts starts from `into`'s whole-tree counts. It must give what a full walk of
            // the pruned child gives.
            ASSERT_TRUE(sameCounts(rows.graftCounts(into, intoCounts, w, from, v), rows.counts(child)))
                << round << " " << w << " " << v;
        }
        // The mutant carries `into`'s counts. Mutating with `rows` must keep those counts up to
        // date.
        ea::tIndividual mutant{into, 0.5f, intoCounts};
        for (int change = 0; change < 5; ++change) {
            mutant = ea::mutate(std::move(mutant), 1.0f, table, &rows);
            // An empty result would mean the counts were dropped instead of updated.
            ASSERT_FALSE(mutant.counts.empty());
            ASSERT_TRUE(sameCounts(mutant.counts, rows.counts(mutant.tree))) << round << " " << change;
        }
    }
}

} // namespace
