/*
 * Saves classifiers built by TreeMaker with ClassifierToJson, reloads them with JsonToClassifier,
 * and checks that nothing was lost. roundTrip compares the dynamic type, the text of every tree
 * and the feature names and attributes. It also compares distributions and predictions on 300
 * random instances, both for a normal load and for a compiled-only load. Other tests read
 * summary.json back to check its member names and order, the random file paths, the sub-model
 * folders of one-vs-one and one-vs-rest models, bool label names, and a very deep tree.
 */
#include "store/classification/ClassifierToJson.h"
#include "store/classification/JsonToClassifier.h"

#include "StoreTestSupport.h"
#include "core/JsonFile.h"
#include "store/classification/ValueTreeJson.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>


namespace {

using namespace koML;
using storeTest::tStoreMetadata;
using storeTest::TreeMaker;
namespace fs = std::filesystem;

// Names come back in document order, so comparing against a vector also checks the order of
// members.
std::vector<std::string> memberNames(const rapidjson::Value& object) {
    std::vector<std::string> names;
    for (const auto& member : object.GetObject()) names.emplace_back(member.name.GetString());
    return names;
}

// Every element is read with GetString, so the array must hold only strings.
std::vector<std::string> strings(const rapidjson::Value& array) {
    std::vector<std::string> texts;
    for (const auto& value : array.GetArray()) texts.emplace_back(value.GetString());
    return texts;
}

std::string treeText(const tWeightedClassificationTree& tree) {
    return classificationNodeToJsonText(*tree.root).value_or("<none>") + " weight " + std::to_string(tree.weight);
}

template <class T>
std::string treeText(const tWeightedValueTree<T>& tree) {
    return valueNodeToJsonText<T>(*tree.root).value_or("<none>") + " weight " + std::to_string(tree.weight);
}

// The trees of a forest, or of every sub-forest, as text: equal texts mean equal trees.
template <class T>
std::vector<std::string> treeTexts(const Classifier<T>& classifier) {
    std::vector<std::string> texts;
    auto addForest = [&texts](const auto* forest) {
        for (const auto& tree : forest->trees) texts.push_back(treeText(tree));
    };
    auto addSubs = [&](const std::vector<std::unique_ptr<Classifier<bool>>>& subs) {
        for (const auto& sub : subs) {
            // A sub may be either a ForestClassifier or a ValueForestClassifier; the others add
            // nothing.
            if (const auto* forest = dynamic_cast<const ForestClassifier<bool>*>(sub.get())) addForest(forest);
            if (const auto* values = dynamic_cast<const ValueForestClassifier<bool>*>(sub.get())) addForest(values);
        }
    };
    if (const auto* forest = dynamic_cast<const ForestClassifier<T>*>(&classifier)) addForest(forest);
    if (const auto* values = dynamic_cast<const ValueForestClassifier<T>*>(&classifier)) addForest(values);
    if (const auto* ovr = dynamic_cast<const OvrForestClassifier<T>*>(&classifier)) addSubs(ovr->classifiers);
    if (const auto* ovo = dynamic_cast<const OvoForestClassifier<T>*>(&classifier)) addSubs(ovo->classifiers);
    return texts;
}

class ModelRoundTrip : public ::testing::Test {
protected:
    template <class T>
    void save(const Classifier<T>& classifier, const fs::path& folder) {
        ClassifierToJson<T, 16u, false>().exec({&classifier, store.label<T>(), &metadataFile, &folder});
    }

    template <class T>
    std::unique_ptr<Classifier<T>> load(const fs::path& folder, bool compiledOnly = false) {
        // The summary is read first and passed in beside the folder, so the loader gets the parsed
        // document and not just a path.
        const rapidjson::Document summary = loadJson(folder / "summary.json");
        return JsonToClassifier<T, 16u, true>().exec({&folder, &store.metadata, &summary, compiledOnly});
    }

    // Saves, reloads and compares: same kind, same trees, same distributions and predictions.
    template <class T>
    void roundTrip(const Classifier<T>& original, const fs::path& folder) {
        save(original, folder);
        auto loaded = load<T>(folder);
        // Read for prediction alone (a forest straight into its compiled form): the same weights.
        auto compiledOnly = load<T>(folder, true);
        // typeid on the dereferenced object gives its dynamic type, so a reload as a different
        // kind of classifier fails here.
        EXPECT_EQ(typeid(*loaded), typeid(original));
        EXPECT_EQ(treeTexts(*loaded), treeTexts(original));
        EXPECT_EQ(loaded->features->names, original.features->names);
        EXPECT_EQ(loaded->features->attributes, original.features->attributes);
        // Distributions are compared with exact equality, so every saved weight and threshold must
        // come back bit for bit.
        for (int i = 0; i < 300; ++i) {
            const tInstance instance = maker.instance();
            const tClassWeights expected = original.getDistribution(instance);
            const tClassWeights actual = loaded->getDistribution(instance);
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t c = 0; c < expected.size(); ++c) ASSERT_EQ(actual[c], expected[c]) << "class " << c;
            EXPECT_EQ(loaded->predict(instance), original.predict(instance));
            // The compiled-only load is checked by its distributions alone; its trees are not
            // compared as text.
            const tClassWeights compiled = compiledOnly->getDistribution(instance);
            ASSERT_EQ(compiled.size(), expected.size());
            for (std::size_t c = 0; c < expected.size(); ++c) ASSERT_EQ(compiled[c], expected[c]) << "class " << c;
        }
    }

    tovanTest::TempFolder scratch;
    tStoreMetadata store;
    TreeMaker maker{store};
    // Declared after scratch, since it names a file inside it.
    fs::path metadataFile = scratch / "metadata.json";

    // Written before every test, so each save can copy it into the model folder.
    void SetUp() override { tovanTest::writeFile(metadataFile, R"({"attributes": [], "features": []})"); }
};

TEST_F(ModelRoundTrip, ForestsOfEveryLabelTypeReloadWithTheSameDistributions) {
    // The first argument sets the number of labels, here two for bool; later tests show a second
    // argument that sets the tree count.
    roundTrip(*maker.forest<bool>(2), scratch / "bool");
    roundTrip(*maker.forest<unsigned char>(3), scratch / "u8");
    roundTrip(*maker.forest<unsigned short>(4), scratch / "u16");
    roundTrip(*maker.forest<unsigned int>(3), scratch / "u32");
    roundTrip(*maker.forest<unsigned long long>(5), scratch / "u64");
}

TEST_F(ModelRoundTrip, OneVsRestAndOneVsOneModelsReloadWithTheSameDistributions) {
    roundTrip(*maker.oneVsRest<unsigned char>(3), scratch / "ovr-u8");
    roundTrip(*maker.oneVsRest<unsigned long long>(5), scratch / "ovr-u64");
    roundTrip(*maker.oneVsOne<unsigned short>(4), scratch / "ovo-u16");
    roundTrip(*maker.oneVsOne<unsigned int>(3), scratch / "ovo-u32");
}

TEST_F(ModelRoundTrip, ValueForestsOfEveryLabelTypeReloadWithTheSamePredictions) {
    roundTrip(*maker.valueForest<bool>(2), scratch / "bool");
    roundTrip(*maker.valueForest<unsigned char>(3), scratch / "u8");
    roundTrip(*maker.valueForest<unsigned short>(4), scratch / "u16");
    roundTrip(*maker.valueForest<unsigned int>(3), scratch / "u32");
    roundTrip(*maker.valueForest<unsigned long long>(5), scratch / "u64");
    roundTrip(*maker.oneVsRest<unsigned char>(3, true), scratch / "ovr-u8");

    const fs::path folder = scratch / "summary";
    // Four labels and three trees: the summary's dimension is 4 and its size is 3.
    const auto forest = maker.valueForest<unsigned short>(4, 3);
    save(*forest, folder);
    const rapidjson::Document summary = loadJson(folder / "summary.json");
    // Compared to a plain forest's summary, a value forest's summary adds "dimension" between
    // "type" and "size".
    EXPECT_EQ(memberNames(summary), (std::vector<std::string>{"mode", "output-type", "output-labels", "template",
                                                              "type", "dimension", "size", "trees"}));
    EXPECT_STREQ(summary["type"].GetString(), "ValueForestClassifier");
    EXPECT_EQ(summary["dimension"].GetUint64(), 4u);
    EXPECT_EQ(summary["size"].GetUint64(), 3u);
    const auto& trees = dynamic_cast<const ValueForestClassifier<unsigned short>&>(*forest).trees;
    // Each entry's path leads to the exact text of the tree at the same index.
    for (rapidjson::SizeType i = 0; i < 3; ++i)
        EXPECT_EQ(tovanTest::readFile(folder / summary["trees"][i]["path"].GetString()),
                  valueNodeToJsonText<unsigned short>(*trees[i].root).value());

    // A value forest without trees votes for no label: like a forest of trees, it is not saved
    // (and a summary of one is refused on load, see DamagedModelTest).
    EXPECT_EXIT_MESSAGE(save(*maker.valueForest<unsigned int>(3, 0), scratch / "empty"),
                        "ClassifierToJson: a forest without trees cannot be saved.");
    // The refusal comes before the folder is created.
    EXPECT_FALSE(fs::exists(scratch / "empty"));
}

TEST_F(ModelRoundTrip, ForestSummaryHoldsItsMembersInOrder) {
    const fs::path folder = scratch / "model";
    // Three labels and four trees: output-labels has three names and size is 4.
    const auto forest = maker.forest<unsigned char>(3, 4);
    save(*forest, folder);
    EXPECT_EQ(storeTest::entries(folder), (std::vector<std::string>{"metadata.json", "summary.json", "tree-store"}));
    EXPECT_EQ(tovanTest::readFile(folder / "metadata.json"), tovanTest::readFile(metadataFile));
    const std::string text = tovanTest::readFile(folder / "summary.json");
    // No space or newline appears anywhere in the summary.
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << "written compact";
    const rapidjson::Document summary = loadJson(folder / "summary.json");
    EXPECT_EQ(memberNames(summary), (std::vector<std::string>{"mode", "output-type", "output-labels", "template",
                                                              "type", "size", "trees"}));
    EXPECT_STREQ(summary["mode"].GetString(), "classification");
    EXPECT_STREQ(summary["output-type"].GetString(), "u8");
    EXPECT_EQ(strings(summary["output-labels"]), (std::vector<std::string>{"setosa", "versicolor", "virginica"}));
    EXPECT_EQ(strings(summary["template"]), store.inputs);
    EXPECT_STREQ(summary["type"].GetString(), "ForestClassifier");
    EXPECT_EQ(summary["size"].GetUint64(), 4u);
    const auto& forestTrees = dynamic_cast<const ForestClassifier<unsigned char>&>(*forest).trees;
    ASSERT_EQ(summary["trees"].Size(), 4u);
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
        const auto& entry = summary["trees"][i];
        EXPECT_EQ(memberNames(entry), (std::vector<std::string>{"weight", "path"}));
        // The weight is stored as a JSON double and must equal the float weight once cast back.
        EXPECT_EQ(static_cast<float>(entry["weight"].GetDouble()), forestTrees[i].weight);
        const std::string path = entry["path"].GetString();
        // Each tree file is named "tree-store/" plus a random name plus ".json".
        EXPECT_TRUE(storeTest::isRandomPath(path, "tree-store/", ".json")) << path;
        // Entry i describes tree i, whatever order the files were written in.
        EXPECT_EQ(tovanTest::readFile(folder / path), classificationNodeToJsonText(*forestTrees[i].root).value());
    }
    // Exactly four files are written, one per tree, and nothing else.
    EXPECT_EQ(storeTest::entries(folder / "tree-store").size(), 4u);
}

TEST_F(ModelRoundTrip, SubModelsAreCompleteBoolModelFolders) {
    const fs::path folder = scratch / "model";
    save(*maker.oneVsOne<unsigned short>(3), folder);
    const rapidjson::Document summary = loadJson(folder / "summary.json");
    EXPECT_EQ(memberNames(summary), (std::vector<std::string>{"mode", "output-type", "output-labels", "template",
                                                              "type", "dimension", "classifiers"}));
    EXPECT_STREQ(summary["output-type"].GetString(), "u16");
    EXPECT_STREQ(summary["type"].GetString(), "OvoForestClassifier");
    EXPECT_EQ(summary["dimension"].GetUint64(), 3u);
    ASSERT_EQ(summary["classifiers"].Size(), 3u);
    // A one-vs-one model has no tree-store of its own; each sub is a complete folder with its own
    // metadata, summary and trees.
    EXPECT_EQ(storeTest::entries(folder), (std::vector<std::string>{"classifier-store", "metadata.json", "summary.json"}));
    EXPECT_EQ(storeTest::entries(folder / "classifier-store").size(), 3u);
    for (const auto& path : summary["classifiers"].GetArray()) {
        EXPECT_TRUE(storeTest::isRandomPath(path.GetString(), "classifier-store/")) << path.GetString();
        const fs::path sub = folder / path.GetString();
        EXPECT_EQ(storeTest::entries(sub), (std::vector<std::string>{"metadata.json", "summary.json", "tree-store"}));
        const rapidjson::Document subSummary = loadJson(sub / "summary.json");
        EXPECT_STREQ(subSummary["output-type"].GetString(), "bool");
        // Sub-models are bool models labelled "false" and "true".
        EXPECT_EQ(strings(subSummary["output-labels"]), (std::vector<std::string>{"false", "true"}));
        EXPECT_STREQ(subSummary["type"].GetString(), "ForestClassifier");
    }

    // Saving a one-vs-rest model into the same folder must replace the one-vs-one model
    // completely. That is why classifier-store ends with 3 entries, not 6.
    save(*maker.oneVsRest<unsigned int>(3), folder);
    const rapidjson::Document ovr = loadJson(folder / "summary.json");
    // Unlike the one-vs-one summary, this one has no "dimension" member.
    EXPECT_EQ(memberNames(ovr), (std::vector<std::string>{"mode", "output-type", "output-labels", "template", "type",
                                                          "classifiers"}));
    EXPECT_EQ(storeTest::entries(folder / "classifier-store").size(), 3u) << "nothing of the earlier model survives";
}

TEST_F(ModelRoundTrip, BoolLabelsKeepTheMetadataValueNames) {
    const fs::path folder = scratch / "model";
    save(*maker.forest<bool>(2), folder);
    const rapidjson::Document summary = loadJson(folder / "summary.json");
    EXPECT_STREQ(summary["output-type"].GetString(), "bool");
    // A bool model's labels come from the metadata's value names, here "no" and "yes", not from
    // "false" and "true".
    EXPECT_EQ(strings(summary["output-labels"]), (std::vector<std::string>{"no", "yes"}));
}

// A tree far deeper than any call stack would take is saved and loaded.
TEST_F(ModelRoundTrip, TreesOfAnyDepthSaveAndLoad) {
    auto root = maker.leaf(2);
    // Each pass wraps the current root as the second child of a new split, beside a fresh leaf.
    // After 100000 passes one side is 100000 levels deep. The thresholds cycle through 0 to 9.
    for (int i = 0; i < 100000; ++i)
        root = std::make_unique<tClassificationNode>(std::make_unique<tClassificationSplit>(
            0, makeThresholdCondition(DataValue(static_cast<float>(i % 10))), 1.0f, maker.leaf(2), std::move(root)));
    std::vector<tWeightedClassificationTree> trees;
    trees.push_back({std::move(root), 1.0f});
    const auto forest = makeForestClassifier<bool>(store.table(), std::move(trees));
    // roundTrip also turns each tree into text, so that conversion must handle this depth as well.
    roundTrip(*forest, scratch / "deep");
}

} // namespace
