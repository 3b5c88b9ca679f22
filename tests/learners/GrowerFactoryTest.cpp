/*
 * Builds classifier growers from JSON grower settings and checks what comes out: `build` wraps a
 * settings object as the "grower-settings" member of a learner document, reads it with
 * `readClassificationGrowerSettings`, and hands the result to `makeClassifierGrower`. Built
 * growers are inspected by casting to the concrete forest and tree classes. Refused settings end
 * the program, so those cases go through `EXPECT_EXIT_MESSAGE` or `exitMessage` and compare the
 * exact text. Every test starts from `baseGrowerSettings` and edits members with `changedSettings`
 * or `applyChange`. Other cases call the registries, `proportionOf`, `getGrowerSettings` and
 * `makeForestGrower` directly.
 */
#include "LearnersTestSupport.h"
#include "classifiers/ClassicForestGrower.h"
#include "classifiers/ForestRegistry.h"
#include "classifiers/SimpleForest.h"
#include "growers/common/TreeGrowerRegistry.h"
#include "growers/greedy/BinGN1D.h"
#include "growers/greedy/GreedyNarrow1D.h"
#include "learners/GrowerFactory.h"
#include "learners/LearnerSettings.h"
#include "support/ExitTest.h"
#include "support/LearnerTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace tovanTest;
using u8 = unsigned char;

// T is the label type, and N and V are passed on unchanged to `makeClassifierGrower`; the tests
// below expect `ClassicForestGrower<T, N, V>` back for the same N and V. The default of 16
// features sets what the proportion keywords work out to, for example "sqrt" gives 4 of 16, which
// is 0.25.
template <class T, unsigned N = 16u, bool V = false>
std::unique_ptr<koML::IClassifierGrower<T>> build(const rapidjson::Value& settings, std::uint64_t featureCount = 16) {
    rapidjson::Document learner;
    learner.SetObject();
    // The rapidjson copy constructor that takes an allocator makes a deep copy into `learner`'s
    // allocator, so the document does not point into the caller's `settings`, which may be a
    // temporary.
    learner.AddMember("grower-settings", rapidjson::Value(settings, learner.GetAllocator()), learner.GetAllocator());
    // Both the reading step and the building step may end the program with a message instead of
    // returning, which is why the refusal tests wrap calls to `build` in exit checks.
    return koML::makeClassifierGrower<T, N, V>(koML::readClassificationGrowerSettings(learner, featureCount));
}

// The tree settings of a grower built with GreedyNarrow1D trees in a classic forest.
template <class T, unsigned N = 16u, bool V = false>
koML::tTreeSettings treeSettingsOf(const koML::IClassifierGrower<T>& grower) {
    // A reference `dynamic_cast` throws `std::bad_cast` on a mismatch, so a grower of another
    // forest or tree type fails the test instead of being read as the wrong class.
    const auto& forest = dynamic_cast<const koML::ClassicForestGrower<T, N, V>&>(grower);
    return dynamic_cast<const koML::GreedyNarrow1D<T>&>(*forest.treeGrower).settings;
}

// The expected numbers (4 trees, 0.7, 0.1, depth 5, leaf size 2, proportion 0.3) are the values
// written in `baseGrowerSettings`; tests that change one member rely on the others keeping these
// values.
TEST(GrowerFactory, BuildsTheNamedForestAroundTheNamedTreeGrower) {
    const auto settings = parseJson(baseGrowerSettings);
    auto grower = build<u8>(settings);
    const auto& forest = dynamic_cast<const koML::ClassicForestGrower<u8, 16u, false>&>(*grower);
    EXPECT_EQ(forest.settings.numberOfTrees, 4u);
    EXPECT_EQ(forest.settings.samplingProportion, 0.7f);
    EXPECT_EQ(forest.settings.oobProportion, 0.1f);
    const koML::tTreeSettings tree = dynamic_cast<const koML::GreedyNarrow1D<u8>&>(*forest.treeGrower).settings;
    EXPECT_EQ(tree.maxDepth, 5u);
    EXPECT_EQ(tree.desiredLeafSize, 2u);
    EXPECT_EQ(tree.featureProportion, 0.3f);

    // Every run mode builds the grower of its own concurrency and verbosity.
    EXPECT_NE((dynamic_cast<koML::ClassicForestGrower<u8, 1u, false>*>(build<u8, 1u, false>(settings).get())), nullptr);
    // A pointer `dynamic_cast` gives nullptr on a mismatch, so each check confirms that the N and
    // V given to `build` select the matching template instance.
    EXPECT_NE((dynamic_cast<koML::ClassicForestGrower<u8, 16u, true>*>(build<u8, 16u, true>(settings).get())), nullptr);

    // Only the forest type changes here, while the label type and verbosity change too, so the
    // forest class is picked by name whatever T, N and V are.
    const auto simple = changedSettings(baseGrowerSettings, {{"forest-settings", "type", "\"SimpleForest\""}});
    EXPECT_NE((dynamic_cast<koML::SimpleForest<unsigned long long, 16u, true>*>(
                  build<unsigned long long, 16u, true>(simple).get())),
              nullptr);
}

// The tree type alone is swapped for "BinGN1D". It builds for bool labels, but u8 and unsigned int
// labels end the program with the same message.
TEST(GrowerFactory, BinGN1DServesBoolLabelsOnly) {
    const auto settings = changedSettings(baseGrowerSettings, {{"tree-settings", "type", "\"BinGN1D\""}});
    auto grower = build<bool>(settings);
    const auto& forest = dynamic_cast<const koML::ClassicForestGrower<bool, 16u, false>&>(*grower);
    EXPECT_NE(dynamic_cast<const koML::BinGN1D*>(forest.treeGrower.get()), nullptr);
    EXPECT_EXIT_MESSAGE(build<u8>(settings), "BinGN1D can only grow binary classifier.");
    EXPECT_EXIT_MESSAGE(build<unsigned int>(settings), "BinGN1D can only grow binary classifier.");
}

struct tProportionCase {
    std::string value;
    std::uint64_t featureCount;
    float expected;
};

TEST(GrowerFactory, FeatureProportionKeywordsAndNumbers) {
    const tProportionCase cases[] = {
        {"\"sqrt\"", 16, 0.25f},   {"\"log\"", 16, 0.1732868f}, {"\"log2\"", 16, 0.25f},
        {"\"golden\"", 16, 0.618034f}, {"\"sqrt\"", 1, 1.0f},  {"\"golden\"", 1, 0.618034f},
        {"\"golden\"", 1000, 0.618034f}, {"0.3", 16, 0.3f},    {"1.0", 16, 1.0f},
        {"5e-1", 16, 0.5f},
        // Any JSON number is a proportion, an integer literal included.
        {"1", 16, 1.0f},
    };
    // `EXPECT_FLOAT_EQ` allows a few units in the last place, which the logarithm-based
    // expectations need because they are written with seven digits.
    for (const tProportionCase& c : cases) {
        const auto settings = changedSettings(baseGrowerSettings, {{"tree-settings", "feature-proportion", c.value}});
        EXPECT_FLOAT_EQ(treeSettingsOf<u8>(*build<u8>(settings, c.featureCount)).featureProportion, c.expected)
            << c.value << " F = " << c.featureCount;
    }
    // "log" and "log2" of one feature are 0; such settings are refused (RefusalsAndTheirPrecedence),
    // as no tree could split.
    EXPECT_EQ(koML::proportionOf(koML::tProportionName::log, 1), 0.0f);
    // log2(1) = 0, so 0 / 1 = 0. "log" likewise gives ln(1) = 0.
    EXPECT_EQ(koML::proportionOf(koML::tProportionName::log2, 1), 0.0f);
}

// An empty value in a change leaves the member absent. The two counts then read as 0 rather than
// being refused, unlike the feature proportion.
TEST(GrowerFactory, AbsentCountsReadAsZero) {
    const auto settings = changedSettings(
        baseGrowerSettings, {{"tree-settings", "max-depth", ""}, {"tree-settings", "desired-leaf-size", ""}});
    const koML::tTreeSettings tree = treeSettingsOf<u8>(*build<u8>(settings));
    EXPECT_EQ(tree.maxDepth, 0u);
    EXPECT_EQ(tree.desiredLeafSize, 0u);
}

// "1" is a JSON integer literal and is still read as the proportion 1.0. An absent
// "oob-proportion" reads as 0 instead of being refused.
TEST(GrowerFactory, ProportionsAcceptEveryNumberFormAndOobMayBeAbsent) {
    const auto settings = changedSettings(
        baseGrowerSettings, {{"forest-settings", "sampling-proportion", "1"}, {"forest-settings", "oob-proportion", ""}});
    const auto grower = build<u8>(settings);
    const auto& forest = dynamic_cast<const koML::ClassicForestGrower<u8, 16u, false>&>(*grower);
    EXPECT_EQ(forest.settings.samplingProportion, 1.0f);
    EXPECT_EQ(forest.settings.oobProportion, 0.0f);
}

// The prefixes spell out the nesting in the learner settings, so a message names the member's full
// path.
const std::string treeMember = "learner-settings/grower-settings/tree-settings: member ";
const std::string forestMember = "learner-settings/grower-settings/forest-settings: member ";
const std::string featureProportionKind =
    "\"feature-proportion\" is missing or not a non-negative number or one of \"sqrt\", \"log\", \"log2\", \"golden\".";

struct tErrorCase {
    std::vector<tMemberChange> changes;
    std::string message;
    std::uint64_t featureCount = 16;
};

// Shared ending of every message that refuses a sampling proportion leaving a tree no rows; it
// starts with a space because it follows a comma.
const std::string noRow = " so the trees would have no row to grow on. Give a proportion above 0 (1 or more keeps "
                          "every row).";

// Every refusal, and which fault is reported when several are present: the settings are read in
// the order tree type, depth, leaf size, feature proportion, forest type, trees, proportions, with
// only the kinds of the members checked; then the tree type is looked up (not for "PsoForest"),
// then the forest type; then the values that cannot work are refused: no input features, no
// feature selected at a node, no trees, more trees than fit in memory, no row for a tree.
TEST(GrowerFactory, RefusalsAndTheirPrecedence) {
    // An absent "sampling-proportion" and an explicit 0 produce this same text, which says so
    // itself.
    const std::string samplingZero =
        forestMember + "\"sampling-proportion\" is 0: each tree of \"ClassicForest\" would draw no row (an absent "
                       "member reads as 0)," + noRow;
    // The 16 in this text matches the default `featureCount` of `tErrorCase`; the "log2" case with
    // one feature below has its own wording.
    const std::string noFeature = " leaves the trees no feature to split on: it selects none of the 16 input "
                                  "features at a node. Give a proportion above 0 (1 selects every feature).";
    const std::string trees = forestMember + "\"number-of-trees\" is missing or not a positive integer.";
    // Each case is applied to a fresh copy of the base settings, so cases are independent and can
    // be reordered. The pairs under "Precedence" show which fault wins: member kinds are checked
    // first in reading order, then the tree name (skipped for "PsoForest"), then the forest name,
    // then the values that cannot work.
    const tErrorCase cases[] = {
        {{{"tree-settings", "feature-proportion", "\"Sqrt\""}}, "Unknown feature_proportion settings: Sqrt"},
        {{{"tree-settings", "feature-proportion", "\"\""}}, "Unknown feature_proportion settings: "},
        {{{"tree-settings", "feature-proportion", "true"}}, treeMember + featureProportionKind},
        {{{"tree-settings", "feature-proportion", "-0.5"}}, treeMember + featureProportionKind},
        {{{"tree-settings", "feature-proportion", ""}}, treeMember + featureProportionKind},
        {{{"tree-settings", "type", "\"greedyNarrow1D\""}}, "Unknown tree grower settings: greedyNarrow1D"},
        {{{"tree-settings", "type", "\"GreedyNarrow1D \""}}, "Unknown tree grower settings: GreedyNarrow1D "},
        {{{"tree-settings", "type", "5"}}, treeMember + "\"type\" is missing or not a string."},
        {{{"tree-settings", "max-depth", "-1"}}, treeMember + "\"max-depth\" is missing or not an unsigned integer."},
        {{{"tree-settings", "max-depth", "2.5"}}, treeMember + "\"max-depth\" is missing or not an unsigned integer."},
        {{{"tree-settings", "desired-leaf-size", "\"4\""}},
         treeMember + "\"desired-leaf-size\" is missing or not an unsigned integer."},
        {{{"forest-settings", "type", "\"classicForest\""}}, "Unknown forest grower settings: classicForest"},
        {{{"forest-settings", "type", "\"ClassicForest \""}}, "Unknown forest grower settings: ClassicForest "},
        {{{"forest-settings", "type", "\"ClassicFores\""}}, "Unknown forest grower settings: ClassicFores"},
        {{{"forest-settings", "type", "\"\""}}, "Unknown forest grower settings: "},
        {{{"forest-settings", "type", ""}}, forestMember + "\"type\" is missing or not a string."},
        {{{"forest-settings", "number-of-trees", "0"}}, trees},
        {{{"forest-settings", "number-of-trees", ""}}, trees},
        {{{"forest-settings", "number-of-trees", "2.5"}},
         forestMember + "\"number-of-trees\" is missing or not an unsigned integer."},
        {{{"forest-settings", "sampling-proportion", ""}}, samplingZero},
        {{{"forest-settings", "sampling-proportion", "0"}}, samplingZero},
        {{{"forest-settings", "sampling-proportion", "-0.1"}},
         forestMember + "\"sampling-proportion\" is missing or not a non-negative number."},
        {{{"forest-settings", "sampling-proportion", "\"0.5\""}},
         forestMember + "\"sampling-proportion\" is missing or not a non-negative number."},
        {{{"forest-settings", "oob-proportion", "-1"}},
         forestMember + "\"oob-proportion\" is missing or not a non-negative number."},
        {{{"tree-settings", "feature-proportion", "0"}}, treeMember + "\"feature-proportion\"" + noFeature},
        // 1e-300 is 0 in single precision.
        {{{"tree-settings", "feature-proportion", "1e-300"}}, treeMember + "\"feature-proportion\"" + noFeature},
        {{{"tree-settings", "feature-proportion", "\"log2\""}},
         treeMember + "\"feature-proportion\" (\"log2\" gives 0) leaves the trees no feature to split on: it "
                      "selects none of the 1 input feature at a node. Give a proportion above 0 (1 selects every "
                      "feature).",
         1},
        {{{"forest-settings", "type", "\"CalibratedFG\""}, {"forest-settings", "oob-proportion", "1"}},
         forestMember + "\"oob-proportion\" is 1: each tree of \"CalibratedFG\" grows on the rows outside its "
                        "out-of-bag share, and this share leaves it none. Give a share below 1."},
        {{{"", "tree-settings", ""}}, "learner-settings/grower-settings: member \"tree-settings\" is missing or not an object."},
        {{{"", "forest-settings", "[]"}},
         "learner-settings/grower-settings: member \"forest-settings\" is missing or not an object."},
        {{}, "The learning problem has no input features.", 0},
        // Precedence.
        {{{"tree-settings", "feature-proportion", "\"SQRT\""}, {"tree-settings", "type", "\"Nope\""}},
         "Unknown feature_proportion settings: SQRT"},
        {{{"tree-settings", "type", "\"NoTree\""}, {"forest-settings", "type", "\"NoForest\""}},
         "Unknown tree grower settings: NoTree"},
        {{{"tree-settings", "type", "\"NoTree\""}, {"forest-settings", "type", "\"MctsForest\""}},
         "Unknown tree grower settings: NoTree"},
        // An absent member reads as 0, and the names come first.
        {{{"tree-settings", "type", "\"NoTree\""}, {"forest-settings", "sampling-proportion", ""}},
         "Unknown tree grower settings: NoTree"},
        {{{"tree-settings", "type", "\"NoTree\""}, {"forest-settings", "number-of-trees", ""}},
         "Unknown tree grower settings: NoTree"},
        {{{"forest-settings", "type", "\"NoForest\""}, {"forest-settings", "sampling-proportion", "0"}},
         "Unknown forest grower settings: NoForest"},
        {{{"tree-settings", "type", "\"NoTree\""}}, "Unknown tree grower settings: NoTree", 0},
        // "PsoForest" never looks at the tree type.
        {{{"tree-settings", "type", "\"NoTree\""}, {"forest-settings", "type", "\"PsoForest\""},
          {"forest-settings", "sampling-proportion", "0"}},
         forestMember + "\"sampling-proportion\" is 0: each tree of \"PsoForest\" would draw no row (an absent "
                        "member reads as 0)," + noRow},
        {{{"tree-settings", "max-depth", "-1"}, {"forest-settings", "number-of-trees", "0"}},
         treeMember + "\"max-depth\" is missing or not an unsigned integer."},
        {{{"tree-settings", "feature-proportion", "0"}, {"forest-settings", "number-of-trees", "0"}},
         treeMember + "\"feature-proportion\"" + noFeature},
        {{{"forest-settings", "number-of-trees", "0"}, {"forest-settings", "sampling-proportion", "0"}}, trees},
    };
    // The settings are parsed again for every case so that changes from earlier cases never build
    // up.
    for (const tErrorCase& c : cases) {
        rapidjson::Document settings = parseJson(baseGrowerSettings);
        for (const tMemberChange& change : c.changes) applyChange(settings, change);
        // The JSON of the failing settings is streamed with the failure, which identifies the
        // case.
        EXPECT_EXIT_MESSAGE(build<u8>(settings, c.featureCount), c.message) << koML::json::toJsonString(settings);
    }
}

// With the training rows known, a proportion that leaves a tree on average less than one row is
// refused like 0; a proportion of 1 or more keeps every row, one row included.
TEST(GrowerFactory, ProportionsThatLeaveATreeLessThanOneRowAreRefused) {
    // `rows` is the number of training rows passed to the reader; the average rows per tree is
    // derived from it.
    struct tRowCase {
        std::vector<tMemberChange> changes;
        std::uint64_t rows;
        std::string message; // empty: accepted
    };
    const std::string calibrated = "\"CalibratedFG\"";
    // Worked numbers on 150 rows: 0.006 * 150 = 0.9 < 1 is refused and 0.007 * 150 = 1.05 is
    // accepted. For "CalibratedFG", 150 * 0.7 * (1 - 0.999) = 0.105 is refused and 150 * 0.7 * (1
    // - 0.99) = 1.05 is accepted. With "ClassicForest" the out-of-bag share is not used, so 0.999
    // passes.
    const tRowCase cases[] = {
        {{{"forest-settings", "sampling-proportion", "1e-9"}}, 150,
         forestMember + "\"sampling-proportion\" is 1e-09: each tree of \"ClassicForest\" would draw on average "
                        "1.5e-07 of the 150 training rows," + noRow},
        {{{"forest-settings", "sampling-proportion", "0.006"}}, 150,
         forestMember + "\"sampling-proportion\" is 0.006: each tree of \"ClassicForest\" would draw on average "
                        "0.9 of the 150 training rows," + noRow},
        {{{"forest-settings", "sampling-proportion", "0.007"}}, 150, ""},
        {{{"forest-settings", "sampling-proportion", "1"}}, 1, ""},
        {{{"forest-settings", "sampling-proportion", "5"}}, 1, ""},
        // The out-of-bag share counts only where the trees grow outside it.
        {{{"forest-settings", "oob-proportion", "0.999"}}, 150, ""},
        {{{"forest-settings", "type", "\"CalibratedFG\""}, {"forest-settings", "oob-proportion", "0.999"}}, 150,
         forestMember + "\"oob-proportion\" 0.999 with \"sampling-proportion\" 0.7 leaves each tree of " +
             calibrated + " on average 0.105 of the 150 training rows to grow on, so the trees would have no row to "
                          "grow on. Give a smaller out-of-bag share or a larger sampling proportion."},
        {{{"forest-settings", "type", "\"CalibratedFG\""}, {"forest-settings", "oob-proportion", "0.99"}}, 150, ""},
    };
    for (const tRowCase& c : cases) {
        rapidjson::Document settings = parseJson(baseGrowerSettings);
        for (const tMemberChange& change : c.changes) applyChange(settings, change);
        rapidjson::Document learner(rapidjson::kObjectType);
        learner.AddMember("grower-settings", rapidjson::Value(settings, learner.GetAllocator()), learner.GetAllocator());
        // Only the reader is called, with the feature count and the row count, so no grower is
        // built. `exitMessage` returns "<returned without exiting>" when the call comes back
        // normally, which is what the accepted cases expect.
        const std::string outcome = exitMessage([&] { koML::readClassificationGrowerSettings(learner, {16, c.rows}); });
        EXPECT_EQ(outcome, c.message.empty() ? "<returned without exiting>" : c.message)
            << koML::json::toJsonString(settings) << " on " << c.rows << " rows";
    }
}

// The least a tree takes, times the number of trees, against the memory the process can use: no
// machine holds 2^64 - 1 trees of a leaf each. The forest is refused before anything is grown.
TEST(GrowerFactory, TreeCountsBeyondMemoryAreRefused) {
    // 18446744073709551615 is 2^64 - 1, the largest value an unsigned 64-bit count can hold.
    const auto settings = changedSettings(baseGrowerSettings,
                                          {{"forest-settings", "number-of-trees", "18446744073709551615"}});
    // Only the start and the end of the message are fixed; the figures in the middle depend on the
    // memory of the machine running the test. Each `exitMessage` call runs the build again.
    EXPECT_THAT(exitMessage([&] { build<u8>(settings); }),
                ::testing::StartsWith(forestMember + "\"number-of-trees\" is 18446744073709551615: even trees of a "
                                                     "single leaf would take "));
    EXPECT_THAT(exitMessage([&] { build<u8>(settings); }),
                ::testing::EndsWith(" MiB of memory this process can use."));
}

// The names the start-up list registers (support/LearnerTypes.h): every tree type builds a classic
// forest around it, every forest type builds around "GreedyNarrow1D", and other names end with the
// factories' messages.
std::vector<std::string> forestTypesOf() {
    // Forest names come from three tables. The instance with bool labels, N = 16 and no verbosity
    // is used, as the test expects every instance to hold the same names.
    std::vector<std::string> names = koML::forestGrowerTable<bool, 16u, false>().names();
    for (const auto& name : koML::treelessGrowerTable<bool, 16u, false>().names()) names.push_back(name);
    for (const auto& name : koML::wrappingGrowerTable<bool, 16u, false>().names()) names.push_back(name);
    return names;
}

// The names as a set: the order of the start-up list is not part of what the tables promise.
std::vector<std::string> sorted(std::vector<std::string> names) {
    // The parameter is taken by value, so the caller's vector keeps its order.
    std::sort(names.begin(), names.end());
    return names;
}

// The tree table has to list the tree types in the same order, since whole vectors are compared.
// The forest names are compared as sorted sets because they are gathered from three tables.
TEST(GrowerFactory, RegisteredNamesBuildAndOthersAreUnknown) {
    std::vector<std::string> treeTypes, forestTypes;
    for (const auto& type : learnerTypes::treeTypes()) treeTypes.push_back(type.name);
    for (const auto& type : learnerTypes::forestTypes()) forestTypes.push_back(type.name);
    // The first road's names, and every table of one kind holds the same names.
    EXPECT_THAT(treeTypes, ::testing::Contains("GreedyNarrow1D"));
    EXPECT_THAT(forestTypes, ::testing::IsSupersetOf({"ClassicForest", "SimpleForest"}));
    EXPECT_EQ(koML::treeGrowerTable<unsigned long long>().names(), treeTypes);
    EXPECT_EQ(sorted(forestTypesOf()), sorted(forestTypes));
    // Tree types are built with bool labels because "BinGN1D" refuses any other label type. Forest
    // types are built with u8 labels around the base tree type.
    for (const std::string& tree : treeTypes) {
        const auto settings = changedSettings(baseGrowerSettings, {{"tree-settings", "type", "\"" + tree + "\""}});
        EXPECT_NE(build<bool>(settings), nullptr) << tree;
    }
    for (const std::string& forest : forestTypes) {
        const auto settings = changedSettings(baseGrowerSettings, {{"forest-settings", "type", "\"" + forest + "\""}});
        EXPECT_NE(build<u8>(settings), nullptr) << forest;
    }
    const auto tree = changedSettings(baseGrowerSettings, {{"tree-settings", "type", "\"NoSuchTree\""}});
    EXPECT_EXIT_MESSAGE(build<u8>(tree), "Unknown tree grower settings: NoSuchTree");
    const auto forest = changedSettings(baseGrowerSettings, {{"forest-settings", "type", "\"NoSuchForest\""}});
    EXPECT_EXIT_MESSAGE(build<bool>(forest), "Unknown forest grower settings: NoSuchForest");
}

// NaN cannot be written in JSON text, so it is set on the parsed document. It fails the
// non-negative check and gets the same message as a missing or negative value.
TEST(GrowerFactory, NaNProportionsAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    rapidjson::Document feature = parseJson(baseGrowerSettings);
    feature["tree-settings"]["feature-proportion"].SetDouble(nan);
    EXPECT_EXIT_MESSAGE(build<u8>(feature), treeMember + featureProportionKind);
    rapidjson::Document sampling = parseJson(baseGrowerSettings);
    sampling["forest-settings"]["sampling-proportion"].SetDouble(nan);
    EXPECT_EXIT_MESSAGE(build<u8>(sampling),
                        forestMember + "\"sampling-proportion\" is missing or not a non-negative number.");
}

// Missing grower settings come back as a null value. Passing that to `build` gives the refusal
// naming "learner-settings" itself, not a nested member.
TEST(GrowerFactory, MissingGrowerSettingsAreNamed) {
    const auto learner = parseJson(R"({"mode": "classification", "reduction-strategy": "none"})");
    EXPECT_TRUE(koML::getGrowerSettings(learner).IsNull());
    EXPECT_EXIT_MESSAGE(build<u8>(koML::getGrowerSettings(learner)),
                        "learner-settings: member \"grower-settings\" is missing or not an object.");
    // The first of two members of one name counts.
    const auto twice = parseJson(R"({"grower-settings": 1, "grower-settings": {}})");
    // With a duplicated key the first member is found, here the integer 1, not the later object.
    EXPECT_TRUE(koML::getGrowerSettings(twice).IsInt());
}

TEST(GrowerFactory, ForestFactoryTakesTheTreeGrowerOnlyForAKnownName) {
    // These values map in order to number of trees, sampling proportion and out-of-bag proportion,
    // as the checks at the end confirm.
    const koML::tForestSettings settings{3, 0.5f, 0.25f};
    std::unique_ptr<koML::PartitionTreeGrower<unsigned short>> holder =
        std::make_unique<koML::GreedyNarrow1D<unsigned short>>(koML::tTreeSettings{1, 1, 1.0f});
    // The raw pointer is kept before the move so that ownership can be followed by identity
    // afterwards.
    const auto* treeGrower = holder.get();

    // "PsoForest" is a name this factory refuses, even though the settings reader accepts it as a
    // forest type.
    EXPECT_EXIT_MESSAGE((koML::makeForestGrower<unsigned short, 16u, true>("PsoForest", settings, std::move(holder))),
                        "Unknown forest grower settings: PsoForest");
    // After the refused name the holder still owns the same tree grower, so nothing was taken from
    // it.
    EXPECT_EQ(holder.get(), treeGrower);

    // For a known name the unique_ptr is moved in. The holder is left null and the forest keeps
    // the very same object, not a copy.
    auto grower = koML::makeForestGrower<unsigned short, 16u, true>("SimpleForest", settings, std::move(holder));
    EXPECT_EQ(holder, nullptr);
    const auto& forest = dynamic_cast<const koML::SimpleForest<unsigned short, 16u, true>&>(*grower);
    EXPECT_EQ(forest.treeGrower.get(), treeGrower);
    // The three forest settings arrive unchanged in the forest.
    EXPECT_EQ(forest.settings.numberOfTrees, 3u);
    EXPECT_EQ(forest.settings.samplingProportion, 0.5f);
    EXPECT_EQ(forest.settings.oobProportion, 0.25f);
}

} // namespace
