/*
 * Tests saving forest regressors with RegressorToJson and loading them back with JsonToRegressor.
 * The RegressionModel fixture writes a metadata file into a scratch folder and saves regressors to
 * a model folder there. It loads them either as pointer trees or straight into the compiled form,
 * and round trips compare feature tables, tree texts and exact predictions on random instances.
 * Other tests check the folder layout and summary text, how weights are written, that refused
 * saves leave the earlier model as it was, and which destinations may be replaced.
 * DamagedRegressionModel saves a float forest, edits its summary or tree files, and compares the
 * message each load ends with.
 */
#include "store/regression/JsonToRegressor.h"
#include "store/regression/RegressorToJson.h"

#include "RegressionStoreSupport.h"
#include "core/JsonFile.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace {

using namespace koML;
using storeTest::LearningProblem;
using storeTest::RegressionTreeMaker;
using storeTest::tStoreMetadata;
namespace fs = std::filesystem;

std::vector<std::string> memberNames(const rapidjson::Value& object) {
    std::vector<std::string> names;
    // rapidjson keeps members in the order they were added, so comparing these lists also checks
    // the order the writer used.
    for (const auto& member : object.GetObject()) names.emplace_back(member.name.GetString());
    return names;
}

// The trees of a forest as text, weights included: equal texts mean equal forests.
template <class R>
std::vector<std::string> treeTexts(const Regressor<R>& regressor) {
    std::vector<std::string> texts;
    // The dynamic_cast to a reference throws std::bad_cast when the regressor is not a
    // ForestRegressor, which fails the test.
    for (const auto& tree : dynamic_cast<const ForestRegressor<R>&>(regressor).trees())
        texts.push_back(regressionNodeToJson<R>(*tree.root).value_or("<none>") + " weight " +
                        std::to_string(tree.weight));
    return texts;
}

void editJson(const fs::path& file, const std::function<void(rapidjson::Document&)>& edit) {
    // The file is loaded, edited in memory and rewritten whole as compact JSON, so a test can
    // damage a single member of a saved model.
    rapidjson::Document document = loadJson(file);
    edit(document);
    tovanTest::writeFile(file, json::toJsonString(document));
}

class RegressionModel : public ::testing::Test {
protected:
    // The content is arbitrary JSON. A save copies this file into the model unchanged, and the
    // layout test compares the two byte for byte.
    void SetUp() override { tovanTest::writeFile(metadataFile, R"({"copied": "as it is"})"); }

    template <class R>
    void save(const Regressor<R>& regressor, const fs::path& folder) {
        RegressorToJson<R, 16u, false>().exec({&regressor, nullptr, &metadataFile, &folder});
    }

    // compiledOnly: a forest read straight into its compiled form, as predict reads it.
    template <class R>
    std::unique_ptr<Regressor<R>> load(const fs::path& folder, bool compiledOnly = false) {
        const rapidjson::Document summary = loadJson(folder / "summary.json");
        // The summary is read first and passed together with the store's metadata. Template names
        // are resolved against that metadata, and an unknown one ends the load with "Unknown
        // attribute".
        return JsonToRegressor<R, 16u, true>().exec({&folder, &store.metadata, &summary, compiledOnly});
    }

    // Saves, reloads and compares trees, feature names and predictions on random instances.
    template <class R>
    void expectRoundTrip(const Regressor<R>& regressor, const std::function<tInstance()>& instance) {
        // Every round trip saves into the same folder and replaces whatever an earlier one left
        // there.
        save(regressor, model);
        const std::unique_ptr<Regressor<R>> back = load<R>(model);
        const std::unique_ptr<Regressor<R>> compiled = load<R>(model, true);
        EXPECT_EQ(back->featureTable().names, regressor.featureTable().names);
        // The attributes are pointers, so equality means the loaded table points at the very
        // attributes of store.metadata.
        EXPECT_EQ(back->featureTable().attributes, regressor.featureTable().attributes);
        EXPECT_EQ(compiled->featureTable().names, regressor.featureTable().names);
        EXPECT_EQ(treeTexts(*back), treeTexts(regressor));
        // Only the compiled-only load must carry a compiled forest. The ASSERT stops the test
        // before its predictions are used.
        ASSERT_NE(compiled->compiledForest(), nullptr);
        for (int i = 0; i < 300; ++i) {
            const tInstance values = instance();
            // The predictions of 300 instances must be equal exactly, with no tolerance.
            EXPECT_EQ(back->predict(values), regressor.predict(values));
            EXPECT_EQ(compiled->predict(values), regressor.predict(values));
        }
    }

    tovanTest::TempFolder scratch;
    tStoreMetadata store;
    // Members are initialised in declaration order, so scratch exists before these paths are built
    // from it.
    fs::path metadataFile = scratch / "learn-metadata.json";
    fs::path model = scratch / "model";
};

TEST_F(RegressionModel, RandomForestsOfEveryConditionKindPredictTheSameAfterReloading) {
    RegressionTreeMaker<float> floats(store);
    // Instances come from the maker that built the forest, so they are drawn over the same
    // features.
    expectRoundTrip<float>(*floats.forest(6), [&] { return floats.instance(); });
    RegressionTreeMaker<double> doubles(store);
    expectRoundTrip<double>(*doubles.forest(6), [&] { return doubles.instance(); });
}

TEST_F(RegressionModel, LearntForestsPredictTheSameAfterReloading) {
    // This maker only draws instance values; seed 3 gives it a sequence of its own.
    storeTest::TreeMaker values(store, 3);
    // Instances in the order of the learnt model's features: length, height, colour.
    auto instance = [&] {
        tInstance row;
        for (const char* name : {"length", "height", "colour"})
            row.push_back(values.value(asAttribute(*store.metadata.featureMap.at(name))));
        return row;
    };
    // The forests split on every condition kind: float and double thresholds and value sets.
    auto splitsOfEveryKind = [](const std::vector<std::string>& trees) {
        std::string all;
        for (const std::string& tree : trees) all += tree;
        for (const char* kind : {R"("featureIndex":0,"threshold")", R"("featureIndex":1,"threshold")",
                                 R"("featureIndex":2,"partition")"})
            EXPECT_NE(all.find(kind), std::string::npos) << kind;
    };
    const LearningProblem<float> floats(store, 300);
    const auto floatForest = floats.learn();
    // This check comes before the round trip, so the reload is known to exercise each condition
    // kind.
    splitsOfEveryKind(treeTexts(*floatForest));
    expectRoundTrip<float>(*floatForest, instance);
    const LearningProblem<double> doubles(store, 300);
    const auto doubleForest = doubles.learn();
    splitsOfEveryKind(treeTexts(*doubleForest));
    expectRoundTrip<double>(*doubleForest, instance);
}

TEST_F(RegressionModel, FolderHoldsMetadataSummaryAndOneFilePerTree) {
    RegressionTreeMaker<double> maker(store);
    save<double>(*maker.forest(3), model);
    // Exactly three entries, so any extra file in the model folder fails this check.
    EXPECT_EQ(storeTest::entries(model), (std::vector<std::string>{"metadata.json", "summary.json", "tree-store"}));
    EXPECT_EQ(tovanTest::readFile(model / "metadata.json"), tovanTest::readFile(metadataFile));
    const std::string summaryText = tovanTest::readFile(model / "summary.json");
    // rfind at position 0 tests that the text starts with this prefix: the mode, the output type
    // and the first two template features.
    EXPECT_EQ(summaryText.rfind(R"({"mode":"regression","output-type":"f64","template":["length","height",)", 0), 0u);
    // No space or newline anywhere, so the summary is written compact.
    EXPECT_EQ(summaryText.find_first_of(" \n"), std::string::npos);
    const rapidjson::Document summary = loadJson(model / "summary.json");
    EXPECT_EQ(memberNames(summary),
              (std::vector<std::string>{"mode", "output-type", "template", "type", "size", "trees"}));
    EXPECT_STREQ(summary["type"].GetString(), "ForestRegressor");
    EXPECT_EQ(summary["size"].GetUint64(), 3u);
    ASSERT_EQ(summary["trees"].Size(), 3u);
    // Tree paths are relative to the model folder: "tree-store/", then 16 alphanumeric characters,
    // then ".json".
    const std::regex treePath("tree-store/[0-9A-Za-z]{16}\\.json");
    std::vector<std::string> paths;
    for (const auto& entry : summary["trees"].GetArray()) {
        EXPECT_EQ(memberNames(entry), (std::vector<std::string>{"weight", "path"}));
        EXPECT_TRUE(std::regex_match(entry["path"].GetString(), treePath)) << entry["path"].GetString();
        paths.push_back(fs::path(entry["path"].GetString()).filename().string());
    }
    std::sort(paths.begin(), paths.end());
    // The sorted file names must equal the folder's entries, so every listed file exists and no
    // other file is there.
    EXPECT_EQ(storeTest::entries(model / "tree-store"), paths);

    // Saving a one-tree float forest over the three-tree model leaves a single tree file, so no
    // file of the replaced model is kept.
    save<float>(*RegressionTreeMaker<float>(store).forest(1), model);
    EXPECT_EQ(tovanTest::readFile(model / "summary.json").rfind(R"({"mode":"regression","output-type":"f32",)", 0), 0u);
    EXPECT_EQ(storeTest::entries(model / "tree-store").size(), 1u);
}

TEST_F(RegressionModel, TreeWeightsAreStoredAsTheirFloatWidened) {
    std::vector<tWeightedRegressionTree<float>> trees;
    for (float weight : {1.0f, 0.1f})
        trees.push_back({std::make_unique<tRegressionNode<float>>(tRegressionLeaf<float>{1.0f, 0.0f}), weight});
    save<float>(ForestRegressor<float>(store.table(), std::move(trees)), model);
    const std::string summary = tovanTest::readFile(model / "summary.json");
    // 1.0f is written as 1.0, and 0.1f as its double widening 0.10000000149011612 rather than 0.1.
    EXPECT_NE(summary.find(R"({"weight":1.0,"path":)"), std::string::npos) << summary;
    EXPECT_NE(summary.find(R"({"weight":0.10000000149011612,"path":)"), std::string::npos) << summary;
}

TEST_F(RegressionModel, RefusedSavesLeaveThePreviousModelAsItWas) {
    RegressionTreeMaker<float> maker(store);
    const auto previous = maker.forest(2);
    save<float>(*previous, model);
    const std::vector<std::string> before = treeTexts(*load<float>(model));
    // After each refusal the earlier model must load to the same trees, and the scratch folder
    // must hold nothing new.
    auto nothingChanged = [&] {
        EXPECT_EQ(treeTexts(*load<float>(model)), before);
        EXPECT_EQ(storeTest::entries(scratch.path()), (std::vector<std::string>{"learn-metadata.json", "model"}));
    };

    const TreeRegressor<float> single(store.table(), maker.tree(3));
    // A single-tree regressor is not a kind the saver writes.
    EXPECT_EXIT_MESSAGE(save<float>(single, model), "RegressorToJson: Unknown regressor.");
    nothingChanged();
    const ForestRegressor<float> empty(store.table(), {});
    EXPECT_EXIT_MESSAGE(save<float>(empty, model), "RegressorToJson: a forest without trees cannot be saved.");
    nothingChanged();
    std::vector<tWeightedRegressionTree<float>> nanTrees;
    nanTrees.push_back(
        {std::make_unique<tRegressionNode<float>>(tRegressionLeaf<float>{std::numeric_limits<float>::quiet_NaN(), 0.0f}),
         1.0f});
    const ForestRegressor<float> notANumber(store.table(), std::move(nanTrees));
    // The NaN message ends in a tree file's random name, so only its start is compared.
    const std::string message = ::tovanTest::exitMessage([&] { save<float>(notANumber, model); });
    EXPECT_EQ(message.rfind("Could not write a NaN or infinite number to JSON file: " + model.string() + "/tree-store/",
                            0),
              0u)
        << message;
    nothingChanged();
    const fs::path missingMetadata = scratch / "absent.json";
    // The previous forest is saved with a metadata file that does not exist; errno 2 is ENOENT,
    // "no such file or directory".
    EXPECT_EXIT_MESSAGE(
        (RegressorToJson<float, 16u, false>().exec({previous.get(), nullptr, &missingMetadata, &model})),
        "Could not copy the metadata file: " + missingMetadata.string() + ", errno:2");
    nothingChanged();
}

TEST_F(RegressionModel, OnlyNewPathsEmptyFoldersAndModelFoldersAreReplaced) {
    const auto forest = RegressionTreeMaker<double>(store).forest(1);
    const std::string rule = "; only a new path, an empty folder or a model folder is replaced.";
    // An empty path is refused as naming the current folder.
    EXPECT_EXIT_MESSAGE(save<double>(*forest, fs::path()),
                        "Cannot save the model to : it names the current folder, a parent folder or the root" + rule);
    // The scratch folder holds learn-metadata.json, so it is neither empty nor a model folder.
    EXPECT_EXIT_MESSAGE(save<double>(*forest, scratch.path()),
                        "Cannot save the model to " + scratch.path().string() +
                            ": it is a folder that holds other things than a model" + rule);
    EXPECT_EXIT_MESSAGE(save<double>(*forest, metadataFile),
                        "Cannot save the model to " + metadataFile.string() + ": it is a file, not a folder" + rule);
    // The three refusals leave the scratch folder exactly as SetUp made it.
    EXPECT_EQ(storeTest::entries(scratch.path()), (std::vector<std::string>{"learn-metadata.json"}));
    // A model folder given with a trailing separator, below missing folders.
    const fs::path nested = scratch / "a/b/model/";
    // The missing folders a and b are created, and the trailing separator still names the folder
    // "model".
    save<double>(*forest, nested);
    EXPECT_EQ(storeTest::entries(scratch / "a/b"), (std::vector<std::string>{"model"}));
    EXPECT_EQ(treeTexts(*load<double>(nested)), treeTexts(*forest));
}

class DamagedRegressionModel : public RegressionModel {
protected:
    void SetUp() override {
        RegressionModel::SetUp();
        // Tests that read the model straight away rely on this save. Their edits reach tree
        // entries 0 and 1.
        save<float>(*RegressionTreeMaker<float>(store).forest(2), model);
    }
    void editSummary(const std::function<void(rapidjson::Document&)>& edit) { editJson(model / "summary.json", edit); }
    std::string loadMessage(bool compiledOnly = false) {
        // Runs the load, expecting it to end, and returns the message it ended with.
        return ::tovanTest::exitMessage([&] { load<float>(model, compiledOnly); });
    }
    std::string summaryFile() const { return (model / "summary.json").string(); }
};

TEST_F(DamagedRegressionModel, SummariesAreCheckedBeforeTreesAreRead) {
    struct tCase {
        std::function<void(rapidjson::Document&)> edit;
        std::string message;
    };
    auto text = [](rapidjson::Document& d, const char* s) { return rapidjson::Value(s, d.GetAllocator()); };
    const std::string pathRule = summaryFile() + ": \"path\" must be a relative path inside the model folder: ";
    // The cases damage the summary in turn: an unknown template name, an unknown or missing
    // "type", an empty or missing "trees", and paths leading out of the model folder. The rest are
    // an empty or missing "template" and entries of the wrong JSON type.
    const std::vector<tCase> cases{
        {[&](auto& d) { d["template"][1] = text(d, "width"); }, "Unknown attribute: width"},
        {[&](auto& d) { d["type"] = text(d, "TreeRegressor"); }, "JsonToRegressor, unknown regressor type: TreeRegressor"},
        {[&](auto& d) { d.RemoveMember("type"); }, summaryFile() + ": member \"type\" is missing or not a string."},
        {[&](auto& d) { d["trees"].Clear(); },
         summaryFile() + ": a forest needs at least one tree, and \"trees\" is empty."},
        {[&](auto& d) { d.RemoveMember("trees"); }, summaryFile() + ": member \"trees\" is missing or not an array."},
        {[&](auto& d) { d["trees"][0]["path"] = text(d, "../elsewhere.json"); }, pathRule + "../elsewhere.json"},
        {[&](auto& d) { d["trees"][0]["path"] = text(d, "/../elsewhere.json"); }, pathRule + "/../elsewhere.json"},
        // A leading '/' stays below the model folder.
        {[&](auto& d) { d["trees"][0]["path"] = text(d, "/etc/passwd"); },
         "Could not open file: " + model.string() + "/etc/passwd, errno:2"},
        {[&](auto& d) { d["template"].Clear(); },
         summaryFile() + ": \"template\" lists no input feature; a model needs at least one."},
        {[&](auto& d) { d.RemoveMember("template"); },
         summaryFile() + ": \"template\" lists no input feature; a model needs at least one."},
        {[&](auto& d) { d["trees"][0]["path"].SetInt(3); }, summaryFile() + ": member \"path\" is missing or not a string."},
        {[&](auto& d) { d["trees"][1]["path"] = text(d, "tree-store/absent.json"); },
         "Could not open file: " + (model / "tree-store/absent.json").string() + ", errno:2"},
        {[&](auto& d) { d["template"][0].SetInt(1); }, summaryFile() + ": member \"template\" is missing or not a string."},
    };
    // Read into pointer trees or straight into the compiled form: the same checks and messages.
    for (const tCase& c : cases) {
        // Each case starts from a fresh save, since the previous case left a damaged summary
        // behind.
        save<float>(*RegressionTreeMaker<float>(store).forest(2), model);
        editSummary(c.edit);
        // Both load modes must end with the same message.
        for (const bool compiledOnly : {false, true})
            EXPECT_EQ(loadMessage(compiledOnly), c.message) << "compiled only: " << compiledOnly;
    }
}

TEST_F(DamagedRegressionModel, MissingOrOddMembersReadAsTheFormatSays) {
    // "size" is not read; an integer weight is a weight; an entry without one weighs 0.
    editSummary([](auto& d) {
        d["size"].SetUint64(7);
        d["trees"][0]["weight"].SetInt(2);
        d["trees"][1].RemoveMember("weight");
    });
    const auto back = load<float>(model);
    const auto& trees = dynamic_cast<const ForestRegressor<float>&>(*back).trees();
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0].weight, 2.0f);
    EXPECT_EQ(trees[1].weight, 0.0f);

    // A tree file whose members are all absent is a leaf of value and confidence 0, or a split on
    // the first feature at threshold 0 (see RegressionTreeJsonTest for each member).
    const fs::path tree = model / loadJson(model / "summary.json")["trees"][0]["path"].GetString();
    // Tree 0 becomes a split with no members of its own, whose children are two leaves; the left
    // leaf's value is empty.
    tovanTest::writeFile(tree, R"({"left":{"predictedValue":{}},"right":{"predictedValue":{"value":4}}})");
    const auto defaults = load<float>(model);
    const auto& split = *std::get<1>(*dynamic_cast<const ForestRegressor<float>&>(*defaults).trees()[0].root);
    // The missing split members read as feature 0, weight 0 and a float threshold of 0.
    EXPECT_EQ(split.featureIndex, 0u);
    EXPECT_EQ(split.weight, 0.0f);
    EXPECT_EQ(std::get<float>(std::get<0>(split.condition)), 0.0f);
}

TEST_F(DamagedRegressionModel, DamagedTreeFilesNameTheirFile) {
    const fs::path tree = model / loadJson(model / "summary.json")["trees"][0]["path"].GetString();
    for (const bool compiledOnly : {false, true}) {
        // The file is rewritten on each pass because the second write below replaces it. Index 42
        // is checked against the nine features of the store's table.
        tovanTest::writeFile(tree, R"({"weight":1,"featureIndex":42,"threshold":1,"left":{},"right":{}})");
        EXPECT_EQ(loadMessage(compiledOnly),
                  tree.string() + ": \"featureIndex\" 42 is not below the number of features (9).");
        // The brace closing the root is left out. The parser's detail follows the fixed text, so
        // only the start of the message is compared.
        tovanTest::writeFile(tree, R"({"predictedValue":{"value":1,"confidenceScore":0})");
        EXPECT_EQ(loadMessage(compiledOnly).rfind(tree.string() + " is not a valid JSON: ", 0), 0u);
    }
}

} // namespace
