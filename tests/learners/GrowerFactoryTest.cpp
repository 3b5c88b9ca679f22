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

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace tovanTest;
using u8 = unsigned char;

template <class T, unsigned N = 16u, bool V = false>
std::unique_ptr<koML::IClassifierGrower<T>> build(const rapidjson::Value& settings, std::uint64_t featureCount = 16) {
    rapidjson::Document learner;
    learner.SetObject();
    learner.AddMember("grower-settings", rapidjson::Value(settings, learner.GetAllocator()), learner.GetAllocator());
    return koML::makeClassifierGrower<T, N, V>(koML::readClassificationGrowerSettings(learner, featureCount));
}

// The tree settings of a grower built with GreedyNarrow1D trees in a classic forest.
template <class T, unsigned N = 16u, bool V = false>
koML::tTreeSettings treeSettingsOf(const koML::IClassifierGrower<T>& grower) {
    const auto& forest = dynamic_cast<const koML::ClassicForestGrower<T, N, V>&>(grower);
    return dynamic_cast<const koML::GreedyNarrow1D<T>&>(*forest.treeGrower).settings;
}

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
    EXPECT_NE((dynamic_cast<koML::ClassicForestGrower<u8, 16u, true>*>(build<u8, 16u, true>(settings).get())), nullptr);

    const auto simple = changedSettings(baseGrowerSettings, {{"forest-settings", "type", "\"SimpleForest\""}});
    EXPECT_NE((dynamic_cast<koML::SimpleForest<unsigned long long, 16u, true>*>(
                  build<unsigned long long, 16u, true>(simple).get())),
              nullptr);
}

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
        {"\"golden\"", 16, 0.618034f}, {"\"sqrt\"", 1, 1.0f},  {"\"log\"", 1, 0.0f},
        {"\"log2\"", 1, 0.0f},     {"\"golden\"", 1, 0.618034f}, {"\"golden\"", 1000, 0.618034f},
        {"0.3", 16, 0.3f},         {"1.0", 16, 1.0f},         {"5e-1", 16, 0.5f},
        // Any JSON number is a proportion, an integer literal included.
        {"1", 16, 1.0f},           {"0", 16, 0.0f},
    };
    for (const tProportionCase& c : cases) {
        const auto settings = changedSettings(baseGrowerSettings, {{"tree-settings", "feature-proportion", c.value}});
        EXPECT_FLOAT_EQ(treeSettingsOf<u8>(*build<u8>(settings, c.featureCount)).featureProportion, c.expected)
            << c.value << " F = " << c.featureCount;
    }
}

TEST(GrowerFactory, ProportionsAcceptEveryNumberFormAndOobMayBeAbsent) {
    const auto settings = changedSettings(
        baseGrowerSettings, {{"forest-settings", "sampling-proportion", "1"}, {"forest-settings", "oob-proportion", ""}});
    const auto grower = build<u8>(settings);
    const auto& forest = dynamic_cast<const koML::ClassicForestGrower<u8, 16u, false>&>(*grower);
    EXPECT_EQ(forest.settings.samplingProportion, 1.0f);
    EXPECT_EQ(forest.settings.oobProportion, 0.0f);
}

const std::string treeMember = "learner-settings/grower-settings/tree-settings: member ";
const std::string forestMember = "learner-settings/grower-settings/forest-settings: member ";
const std::string featureProportionKind =
    "\"feature-proportion\" is missing or not a non-negative number or one of \"sqrt\", \"log\", \"log2\", \"golden\".";

struct tErrorCase {
    std::vector<tMemberChange> changes;
    std::string message;
    std::uint64_t featureCount = 16;
};

// Every refusal, and which fault is reported when several are present: the settings are read in
// the order tree type, depth, leaf size, feature proportion, forest type, trees, proportions; then
// the input features; then the tree type is looked up, then the forest type.
TEST(GrowerFactory, RefusalsAndTheirPrecedence) {
    const tErrorCase cases[] = {
        {{{"tree-settings", "feature-proportion", "\"Sqrt\""}}, "Unknown feature_proportion settings: Sqrt"},
        {{{"tree-settings", "feature-proportion", "\"\""}}, "Unknown feature_proportion settings: "},
        {{{"tree-settings", "feature-proportion", "true"}}, treeMember + featureProportionKind},
        {{{"tree-settings", "feature-proportion", "-0.5"}}, treeMember + featureProportionKind},
        {{{"tree-settings", "feature-proportion", ""}}, treeMember + featureProportionKind},
        {{{"tree-settings", "type", "\"greedyNarrow1D\""}}, "Unknown tree grower settings: greedyNarrow1D"},
        {{{"tree-settings", "type", "\"GreedyNarrow1D \""}}, "Unknown tree grower settings: GreedyNarrow1D "},
        {{{"tree-settings", "type", "5"}}, treeMember + "\"type\" is missing or not a string."},
        {{{"tree-settings", "max-depth", ""}}, treeMember + "\"max-depth\" is missing or not an unsigned integer."},
        {{{"tree-settings", "max-depth", "-1"}}, treeMember + "\"max-depth\" is missing or not an unsigned integer."},
        {{{"tree-settings", "max-depth", "2.5"}}, treeMember + "\"max-depth\" is missing or not an unsigned integer."},
        {{{"tree-settings", "desired-leaf-size", ""}},
         treeMember + "\"desired-leaf-size\" is missing or not an unsigned integer."},
        {{{"forest-settings", "type", "\"classicForest\""}}, "Unknown forest grower settings: classicForest"},
        {{{"forest-settings", "type", "\"ClassicForest \""}}, "Unknown forest grower settings: ClassicForest "},
        {{{"forest-settings", "type", "\"ClassicFores\""}}, "Unknown forest grower settings: ClassicFores"},
        {{{"forest-settings", "type", "\"\""}}, "Unknown forest grower settings: "},
        {{{"forest-settings", "type", ""}}, forestMember + "\"type\" is missing or not a string."},
        {{{"forest-settings", "number-of-trees", "0"}},
         forestMember + "\"number-of-trees\" is missing or not a positive integer."},
        {{{"forest-settings", "number-of-trees", ""}},
         forestMember + "\"number-of-trees\" is missing or not a positive integer."},
        {{{"forest-settings", "sampling-proportion", ""}},
         forestMember + "\"sampling-proportion\" is missing or not a non-negative number."},
        {{{"forest-settings", "sampling-proportion", "-0.1"}},
         forestMember + "\"sampling-proportion\" is missing or not a non-negative number."},
        {{{"forest-settings", "sampling-proportion", "\"0.5\""}},
         forestMember + "\"sampling-proportion\" is missing or not a non-negative number."},
        {{{"forest-settings", "oob-proportion", "-1"}},
         forestMember + "\"oob-proportion\" is missing or not a non-negative number."},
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
        {{{"tree-settings", "type", "\"NoTree\""}, {"forest-settings", "sampling-proportion", ""}},
         forestMember + "\"sampling-proportion\" is missing or not a non-negative number."},
        {{{"tree-settings", "type", "\"NoTree\""}}, "The learning problem has no input features.", 0},
        {{{"tree-settings", "max-depth", ""}, {"forest-settings", "number-of-trees", "0"}},
         treeMember + "\"max-depth\" is missing or not an unsigned integer."},
    };
    for (const tErrorCase& c : cases) {
        rapidjson::Document settings = parseJson(baseGrowerSettings);
        for (const tMemberChange& change : c.changes) applyChange(settings, change);
        EXPECT_EXIT_MESSAGE(build<u8>(settings, c.featureCount), c.message) << koML::json::toJsonString(settings);
    }
}

// The names the start-up list registers: every tree type builds a classic forest around it, every
// forest type builds around "GreedyNarrow1D", and other names end with the factories' messages.
// A new family adds its names here.
const std::vector<std::string> registeredTreeTypes{"GreedyNarrow1D", "BinGN1D", "SimpleTreeGrower", "RdGreedy1D",
                                                    "GreedyNarrowH1D", "DistTreeGrower"};
const std::vector<std::string> registeredForestTypes{
    "ClassicForest", "SimpleForest", "CalibratedFG", "CascadeForest",     "DCForest",          "AdaBoostForest",
    "PsoForest",     "EaForest",     "MctsForest",   "SimpleValueForest", "WeightingForest", "PrototypeSampleForest"};

std::vector<std::string> forestTypesOf() {
    std::vector<std::string> names = koML::forestGrowerTable<bool, 16u, false>().names();
    for (const auto& name : koML::treelessGrowerTable<bool, 16u, false>().names()) names.push_back(name);
    for (const auto& name : koML::wrappingGrowerTable<bool, 16u, false>().names()) names.push_back(name);
    return names;
}

// The names as a set: the order of the start-up list is not part of what the tables promise.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GrowerFactory, RegisteredNamesBuildAndOthersAreUnknown) {
    EXPECT_EQ(sorted(koML::treeGrowerTable<bool>().names()), sorted(registeredTreeTypes));
    EXPECT_EQ(sorted(forestTypesOf()), sorted(registeredForestTypes));
    for (const std::string& tree : registeredTreeTypes) {
        const auto settings = changedSettings(baseGrowerSettings, {{"tree-settings", "type", "\"" + tree + "\""}});
        EXPECT_NE(build<bool>(settings), nullptr) << tree;
    }
    for (const std::string& forest : registeredForestTypes) {
        const auto settings = changedSettings(baseGrowerSettings, {{"forest-settings", "type", "\"" + forest + "\""}});
        EXPECT_NE(build<u8>(settings), nullptr) << forest;
    }
    const auto tree = changedSettings(baseGrowerSettings, {{"tree-settings", "type", "\"NoSuchTree\""}});
    EXPECT_EXIT_MESSAGE(build<u8>(tree), "Unknown tree grower settings: NoSuchTree");
    const auto forest = changedSettings(baseGrowerSettings, {{"forest-settings", "type", "\"NoSuchForest\""}});
    EXPECT_EXIT_MESSAGE(build<bool>(forest), "Unknown forest grower settings: NoSuchForest");
}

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

TEST(GrowerFactory, MissingGrowerSettingsAreNamed) {
    const auto learner = parseJson(R"({"mode": "classification", "reduction-strategy": "none"})");
    EXPECT_TRUE(koML::getGrowerSettings(learner).IsNull());
    EXPECT_EXIT_MESSAGE(build<u8>(koML::getGrowerSettings(learner)),
                        "learner-settings: member \"grower-settings\" is missing or not an object.");
    // The first of two members of one name counts.
    const auto twice = parseJson(R"({"grower-settings": 1, "grower-settings": {}})");
    EXPECT_TRUE(koML::getGrowerSettings(twice).IsInt());
}

TEST(GrowerFactory, ForestFactoryTakesTheTreeGrowerOnlyForAKnownName) {
    const koML::tForestSettings settings{3, 0.5f, 0.25f};
    std::unique_ptr<koML::PartitionTreeGrower<unsigned short>> holder =
        std::make_unique<koML::GreedyNarrow1D<unsigned short>>(koML::tTreeSettings{1, 1, 1.0f});
    const auto* treeGrower = holder.get();

    EXPECT_EXIT_MESSAGE((koML::makeForestGrower<unsigned short, 16u, true>("PsoForest", settings, std::move(holder))),
                        "Unknown forest grower settings: PsoForest");
    EXPECT_EQ(holder.get(), treeGrower);

    auto grower = koML::makeForestGrower<unsigned short, 16u, true>("SimpleForest", settings, std::move(holder));
    EXPECT_EQ(holder, nullptr);
    const auto& forest = dynamic_cast<const koML::SimpleForest<unsigned short, 16u, true>&>(*grower);
    EXPECT_EQ(forest.treeGrower.get(), treeGrower);
    EXPECT_EQ(forest.settings.numberOfTrees, 3u);
    EXPECT_EQ(forest.settings.samplingProportion, 0.5f);
    EXPECT_EQ(forest.settings.oobProportion, 0.25f);
}

} // namespace
