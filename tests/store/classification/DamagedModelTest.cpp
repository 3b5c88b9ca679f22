/*
 * Saves three small three-class models (a forest, a one-vs-rest and a one-vs-one) into a scratch
 * folder. It then damages their summaries, tree files or sub-model folders one way at a time and
 * checks that loading ends the process with a message naming the offending file and rule. SetUp
 * writes an empty metadata file and saves all three models. load reads a folder's summary.json and
 * passes it to JsonToClassifier, optionally asking for the forest's compiled form only. Most tests
 * restore the file they damaged after each case, so every case starts from an undamaged model.
 */
#include "store/classification/ClassifierToJson.h"
#include "store/classification/JsonToClassifier.h"

#include "classifiers/ForestClassifier.h"
#include "store/classification/ClassificationTreeJson.h"

#include "StoreTestSupport.h"
#include "core/JsonFile.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace koML;
using storeTest::tStoreMetadata;
using storeTest::TreeMaker;
namespace fs = std::filesystem;

// Rewrites a JSON file after `edit` has changed its document.
void editJson(const fs::path& file, const std::function<void(rapidjson::Document&)>& edit) {
    // The whole document is loaded, edited in memory and written back over the same file.
    rapidjson::Document document = loadJson(file);
    edit(document);
    tovanTest::writeFile(file, json::toJsonString(document));
}

// Copies the string with its explicit length into the document's allocator. This keeps embedded
// NUL characters, and the value lives as long as the document.
rapidjson::Value text(const std::string& value, rapidjson::Document& document) {
    return rapidjson::Value(value.data(), static_cast<rapidjson::SizeType>(value.size()), document.GetAllocator());
}

// Saved models of three classes (u8 labels), each damaged in one way and loaded again.
class DamagedModel : public ::testing::Test {
protected:
    // The metadata file receives the text {} before any save, each of which is given its path. The
    // cases below edit trees[0] and trees[1], and the forest later loads with two trees.
    void SetUp() override {
        tovanTest::writeFile(metadataFile, "{}");
        save(*maker.forest<unsigned char>(3, 2), forest);
        save(*maker.oneVsRest<unsigned char>(3), ovr);
        save(*maker.oneVsOne<unsigned char>(3), ovo);
    }

    void save(const Classifier<unsigned char>& classifier, const fs::path& folder) {
        ClassifierToJson<unsigned char, 16u, false>().exec({&classifier, store.label<unsigned char>(), &metadataFile, &folder});
    }

    // compiledOnly: a forest read straight into its compiled form, as predict reads it.
    void load(const fs::path& folder, bool compiledOnly = false) {
        // Reads the summary fresh on every call, so edits made since SetUp are what get loaded.
        const rapidjson::Document summary = loadJson(folder / "summary.json");
        JsonToClassifier<unsigned char, 16u, true>().exec({&folder, &store.metadata, &summary, compiledOnly});
    }

    void editSummary(const fs::path& folder, const std::function<void(rapidjson::Document&)>& edit) {
        editJson(folder / "summary.json", edit);
    }

    std::string summaryOf(const fs::path& folder) { return (folder / "summary.json").string(); }

    fs::path firstTree(const fs::path& folder) {
        // Joins the first tree entry's "path" to the model folder.
        return folder / loadJson(folder / "summary.json")["trees"][0]["path"].GetString();
    }
    fs::path firstSub(const fs::path& folder) {
        // Joins the first entry of "classifiers" to the model folder.
        return folder / loadJson(folder / "summary.json")["classifiers"][0].GetString();
    }

    tovanTest::TempFolder scratch;
    tStoreMetadata store;
    TreeMaker maker{store};
    fs::path metadataFile = scratch / "metadata.json";
    fs::path forest = scratch / "forest";
    fs::path ovr = scratch / "ovr";
    fs::path ovo = scratch / "ovo";
};

// Each case edits the forest summary once. Any ".." component is refused. A path beginning with
// '/' is resolved below the model folder, so /etc/hostname fails to open as forest/etc/hostname.
// "dimension" is only demanded once "type" names ValueForestClassifier. Type names match
// case-sensitively. Adding 254 labels to the 3 present gives 257, more than u8 labels can number.
TEST_F(DamagedModel, ForestSummaries) {
    const std::string file = summaryOf(forest);
    const std::string pathRule = file + ": \"path\" must be a relative path inside the model folder: ";
    struct tCase {
        std::function<void(rapidjson::Document&)> edit;
        std::string message;
    };
    const tCase cases[] = {
        {[](auto& d) { d["trees"][0]["path"] = text("../x.json", d); }, pathRule + "../x.json"},
        {[](auto& d) { d["trees"][0]["path"] = text("/../x.json", d); }, pathRule + "/../x.json"},
        // A leading '/' stays below the model folder.
        {[](auto& d) { d["trees"][0]["path"] = text("/etc/hostname", d); },
         "Could not open file: " + forest.string() + "/etc/hostname, errno:2"},
        {[](auto& d) { d["trees"][1]["path"] = text("./tree-store/../x.json", d); }, pathRule + "./tree-store/../x.json"},
        // A NUL would end the path where the system reads it: the file opened would not be the one named.
        {[](auto& d) { d["trees"][1]["path"] = text(std::string("x.json\0/../../elsewhere", 23), d); },
         file + ": member \"path\" is \"x.json\\x00/../../elsewhere\": a path cannot hold a NUL character."},
        {[](auto& d) { d["trees"].Clear(); }, file + ": a forest needs at least one tree, and \"trees\" is empty."},
        {[](auto& d) { d["trees"][0]["weight"] = text("1", d); }, file + ": member \"weight\" is missing or not a number."},
        {[](auto& d) { d["trees"][0].SetArray(); }, file + ": member \"trees[0]\" is missing or not an object."},
        {[](auto& d) { d["trees"][0]["weight"] = 1e300; }, file + ": \"weight\" is beyond the range of a float: 1e300"},
        {[](auto& d) { d["type"] = text("ValueForestClassifier", d); },
         file + ": member \"dimension\" is missing or not an unsigned integer."},
        {[](auto& d) {
             d["type"] = text("ValueForestClassifier", d);
             d.AddMember("dimension", 4, d.GetAllocator());
         },
         file + ": \"dimension\" 4 differs from the model's 3 classes."},
        {[](auto& d) {
             d["type"] = text("ValueForestClassifier", d);
             d.AddMember("dimension", 3, d.GetAllocator());
             d["trees"].Clear();
         },
         file + ": a forest needs at least one tree, and \"trees\" is empty."},
        {[](auto& d) { d["template"].Clear(); }, file + ": \"template\" lists no input feature; a model needs at least one."},
        {[](auto& d) { d["type"] = text("forestclassifier", d); }, "JsonToClassifier, unknown classifier type: forestclassifier"},
        {[](auto& d) { d["type"] = 1; }, file + ": member \"type\" is missing or not a string."},
        {[](auto& d) {
             d["template"][2] = text("nope", d);
             d["type"] = text("Unknown", d);
         },
         "Unknown attribute: nope"},
        {[](auto& d) { d["output-labels"].PushBack(1, d.GetAllocator()); },
         file + ": member \"output-labels\" is missing or not a string."},
        {[](auto& d) {
             for (int i = 0; i < 254; ++i) d["output-labels"].PushBack(text("more", d), d.GetAllocator());
         },
         file + ": \"output-labels\" holds 257 labels, more than the model's label type can number."},
    };
    // Read once and written back after every case, so no damage carries over to the next case.
    const std::string original = tovanTest::readFile(forest / "summary.json");
    for (const tCase& c : cases) {
        editSummary(forest, c.edit);
        EXPECT_EXIT_MESSAGE(load(forest), c.message);
        tovanTest::writeFile(forest / "summary.json", original);
    }
    // A final load after the last restore must complete without exiting.
    load(forest); // the undamaged model still loads
}

// Tree entries read as the format defines them: a "path" that begins with '/' is looked up below
// the model folder, and an entry without "weight" weighs 0.
TEST_F(DamagedModel, TreeEntriesReadAsTheFormatDefines) {
    // Tree 0's path gets a leading '/', tree 1 points at the same file as tree 0, and tree 1 loses
    // its "weight". The loaded forest must keep two trees, give the second weight 0, and write
    // both roots to the same JSON. The compiled-only round is only required to load.
    const std::string first = loadJson(forest / "summary.json")["trees"][0]["path"].GetString();
    editSummary(forest, [&](auto& d) {
        d["trees"][0]["path"] = text("/" + first, d);
        d["trees"][1]["path"] = text(first, d);
        d["trees"][1].RemoveMember("weight");
    });
    for (const bool compiledOnly : {false, true}) {
        const rapidjson::Document summary = loadJson(forest / "summary.json");
        const auto loaded = JsonToClassifier<unsigned char, 16u, true>().exec({&forest, &store.metadata, &summary, compiledOnly});
        if (compiledOnly) continue;
        const auto& trees = static_cast<const ForestClassifier<unsigned char>&>(*loaded).trees;
        ASSERT_EQ(trees.size(), 2u);
        EXPECT_EQ(trees[1].weight, 0.0f);
        EXPECT_EQ(classificationNodeToJsonText(*trees[0].root), classificationNodeToJsonText(*trees[1].root));
    }
}

// The tree file is overwritten by each case instead of being restored, since every case replaces
// its whole content. The forest has 9 features and 3 classes, which the messages reflect. A
// negative class weight and truncated JSON are refused like the rest.
TEST_F(DamagedModel, TreeFiles) {
    const fs::path tree = firstTree(forest);
    const std::string file = tree.string();
    const std::string leaves = R"("left":{"aggregate":[1,0,0]},"right":{"aggregate":[0,1,0]})";
    struct tCase {
        std::string content;
        std::string message;
    };
    const tCase cases[] = {
        {R"({"weight":1,"featureIndex":42,"threshold":1.0,)" + leaves + "}",
         file + ": \"featureIndex\" 42 is not below the number of features (9)."},
        {R"({"aggregate":[1,2]})", file + ": a leaf's \"aggregate\" holds 2 class weights, but the model has 3 classes."},
        {R"({"aggregate":[-1e30,0.0,1e30]})", file + ": a leaf's \"aggregate\" holds a negative class weight: -1e30"},
        {R"({"weight":1,"featureIndex":2,"partition":[true,false,true,false,true],)" + leaves + "}",
         file + ": \"partition\" holds 5 entries, but the split feature's attribute has 4 values."},
        {"{\"aggregate\":[1,2,3]", file + " is not a valid JSON: Missing a comma or '}' after an object member."},
    };
    // Read into pointer trees or straight into the compiled form: the same checks and messages.
    for (const bool compiledOnly : {false, true}) {
        for (const tCase& c : cases) {
            tovanTest::writeFile(tree, c.content);
            EXPECT_EXIT_MESSAGE(load(forest, compiledOnly), c.message) << "compiled only: " << compiledOnly;
        }
    }
    // Once the file is gone, a compiled-only load must report the failed open for that exact path.
    fs::remove(tree);
    EXPECT_EXIT_MESSAGE(load(forest, true), "Could not open file: " + file + ", errno:2");
}

// With 3 classes, both the one-vs-rest and the one-vs-one summary must list 3 sub-models.
// "dimension" is checked here for the one-vs-one model. Entries in "classifiers" must be strings
// without NUL characters.
TEST_F(DamagedModel, SubModelCounts) {
    struct tCase {
        fs::path folder;
        std::function<void(rapidjson::Document&)> edit;
        std::string message;
    };
    const tCase cases[] = {
        {ovr, [](auto& d) { d["classifiers"].PopBack(); },
         summaryOf(ovr) + ": \"classifiers\" holds 2 sub-models instead of 3."},
        {ovo, [](auto& d) { d["classifiers"].PopBack(); },
         summaryOf(ovo) + ": \"classifiers\" holds 2 sub-models instead of 3."},
        {ovo, [](auto& d) { d["dimension"] = 4; }, summaryOf(ovo) + ": \"dimension\" 4 differs from the model's 3 classes."},
        {ovo, [](auto& d) { d.RemoveMember("dimension"); },
         summaryOf(ovo) + ": member \"dimension\" is missing or not an unsigned integer."},
        {ovr, [](auto& d) { d["classifiers"][1] = 7; }, summaryOf(ovr) + ": member \"classifiers\" is missing or not a string."},
        {ovo, [](auto& d) { d["classifiers"][2] = text(std::string("a\0b", 3), d); },
         summaryOf(ovo) + ": member \"classifiers\" is \"a\\x00b\": a path cannot hold a NUL character."},
    };
    for (const tCase& c : cases) {
        // Each case restores its own folder's summary, because the cases switch between the two
        // models.
        const std::string original = tovanTest::readFile(c.folder / "summary.json");
        editSummary(c.folder, c.edit);
        EXPECT_EXIT_MESSAGE(load(c.folder), c.message);
        tovanTest::writeFile(c.folder / "summary.json", original);
    }
}

TEST_F(DamagedModel, SubModelsMustFitTheirModel) {
    const fs::path sub = firstSub(ovr);
    const std::string subSummary = summaryOf(sub);
    // Dropping the last template entry of the first sub-model makes its template differ from the
    // enclosing model's, and the message names the sub-model's summary.
    editSummary(sub, [](auto& d) { d["template"].PopBack(); });
    EXPECT_EXIT_MESSAGE(load(ovr), subSummary + ": \"template\" differs from the enclosing model's.");
    // Once an entry named "nothing" takes the removed one's place, the one-vs-rest model loads
    // again.
    editSummary(sub, [](auto& d) { d["template"].PushBack(text("nothing", d), d.GetAllocator()); });
    load(ovr);
    // Sub-models are bool models: two class weights per leaf, whatever the outer model has.
    const fs::path subTree = firstTree(sub);
    // A three-weight leaf in the sub-model's tree is refused against 2 classes, even though the
    // outer model has 3.
    tovanTest::writeFile(subTree, R"({"aggregate":[1,2,3]})");
    EXPECT_EXIT_MESSAGE(load(ovr),
                        subTree.string() + ": a leaf's \"aggregate\" holds 3 class weights, but the model has 2 classes.");
}

// "classifiers" can never lead back into an enclosing folder: not by name, not through a link,
// and nesting is bounded however the folders are arranged.
TEST_F(DamagedModel, SubModelCyclesAreRefused) {
    // "." would name the model's own folder and is refused as a path that is not inside it.
    const std::string file = summaryOf(ovr);
    editSummary(ovr, [](auto& d) { d["classifiers"][0] = text(".", d); });
    EXPECT_EXIT_MESSAGE(load(ovr), file + ": \"classifiers\" must be a relative path inside the model folder: .");

    // A link back to the model folder leads out of the folder's inside, so it never gets loaded.
    fs::create_directory_symlink("..", ovr / "classifier-store" / "loop");
    editSummary(ovr, [](auto& d) { d["classifiers"][0] = text("classifier-store/loop", d); });
    EXPECT_EXIT_MESSAGE(load(ovr), file + ": \"classifiers\" leads out of the model folder through a symbolic link: "
                                          "classifier-store/loop");

    // A chain of one-vs-rest models, each nesting the next: far deeper than any written model.
    const fs::path chain = scratch / "chain";
    fs::path folder = chain;
    std::string names = "[";
    // Builds the JSON array of the store's input names, each one quoted, to serve as every level's
    // template.
    for (std::size_t i = 0; i < store.inputs.size(); ++i) names += (i ? ",\"" : "\"") + store.inputs[i] + "\"";
    names += "]";
    // Writes 12 nested one-vs-rest summaries. The top level lists three sub-models for its three
    // labels, and the deeper levels list two. Each level creates the "next" folder that the
    // following round writes into.
    for (int depth = 0; depth < 12; ++depth) {
        fs::create_directories(folder / "classifier-store" / "next");
        const std::string subs = depth == 0 ? R"(["classifier-store/next","classifier-store/next","classifier-store/next"])"
                                            : R"(["classifier-store/next","classifier-store/next"])";
        tovanTest::writeFile(folder / "summary.json",
                             R"({"output-labels":["a","b","c"],"template":)" + names +
                                 R"(,"type":"OvrForestClassifier","classifiers":)" + subs + "}");
        folder /= "classifier-store/next";
    }
    fs::path ninth = chain;
    // Eight "next" steps below the chain root reach the ninth summary, where the nesting limit of
    // 8 is crossed.
    for (int depth = 0; depth < 8; ++depth) ninth /= "classifier-store/next";
    EXPECT_EXIT_MESSAGE(load(chain), summaryOf(ninth) + ": sub-models nest deeper than 8 levels.");
}

TEST_F(DamagedModel, ASubModelWithoutSummaryIsNamed) {
    const fs::path sub = firstSub(ovo);
    // With the first sub-model's summary removed, loading the outer model must report the failed
    // open for that summary's full path.
    fs::remove(sub / "summary.json");
    EXPECT_EXIT_MESSAGE(load(ovo), "Could not open file: " + summaryOf(sub) + ", errno:2");
}

} // namespace
