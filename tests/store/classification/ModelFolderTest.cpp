/*
 * Checks how a model folder is named, read and written. The first tests call the path, file and
 * number helpers directly: random names, joining a relative path below the folder, refusing
 * special files, and reading numbers exactly. The ModelFolderCases fixture writes a minimal
 * metadata file into a scratch folder and saves classifiers through ClassifierToJson with a small
 * save wrapper. snapshot records every entry below the scratch folder, with file contents, so a
 * test can show that a refused or failed save created, changed or deleted nothing. Cases in one
 * test share the same scratch folder, so each snapshot also covers what earlier cases left.
 */
#include "store/classification/ClassifierToJson.h"
#include "store/common/ModelFolderStage.h"

#include "StoreTestSupport.h"
#include "classifiers/TreeClassifier.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <map>
#include <set>

namespace {

using namespace koML;
using storeTest::tStoreMetadata;
using storeTest::TreeMaker;
namespace fs = std::filesystem;

// Two thousand draws must give 2000 different names, so no name repeats. Together they must use 62
// distinct characters, so every character of the alphabet turns up at least once.
TEST(ModelFolder, RandomNamesAreSixteenCharactersOfTheNameAlphabet) {
    std::set<std::string> names;
    std::set<char> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = randomName();
        // With an empty prefix, isRandomPath checks the bare name without any folder part.
        ASSERT_TRUE(storeTest::isRandomPath(name, "")) << name;
        names.insert(name);
        seen.insert(name.begin(), name.end());
    }
    EXPECT_EQ(names.size(), 2000u);
    EXPECT_EQ(seen.size(), 62u) << "every character of the alphabet is drawn";
}

// A path is joined below the folder as text, a leading '/' and "." or empty segments included;
// whatever it says, it names something strictly inside the folder.
TEST(ModelFolder, PathsFromModelFilesStayInsideTheFolder) {
    // file only labels the error message; the folder passed to each join is separate.
    const std::string file = "m/summary.json";
    struct tJoin {
        std::string folder;
        std::string relative;
        std::string joined;
    };
    // Each row gives the folder, the relative path and the expected text. The join is compared as
    // a string, so a separator is never collapsed: "m/" joined with "/a.json" gives "m//a.json".
    const tJoin joins[] = {
        {"m", "tree-store/a.json", "m/tree-store/a.json"},
        {"m/", "tree-store/a.json", "m/tree-store/a.json"},
        {"m/", "classifier-store/b", "m/classifier-store/b"},
        {"m", "/a.json", "m/a.json"},
        {"m/", "/a.json", "m//a.json"},
        {"m", "//tree-store/a.json", "m//tree-store/a.json"},
        // Empty and "." segments are kept as written.
        {"m", "./tree-store/a.json", "m/./tree-store/a.json"},
        {"m", "tree-store//a.json", "m/tree-store//a.json"},
        {"m", "tree-store/./a.json", "m/tree-store/./a.json"},
        {"m", "classifier-store/b/", "m/classifier-store/b/"},
    };
    for (const tJoin& j : joins)
        EXPECT_EQ(resolveModelPath(j.folder, j.relative, file, "path").string(), j.joined) << j.relative;
    // Each of these names the folder itself or something above it. "tree-store/../../x.json"
    // climbs from tree-store past m. ".", "./" and "/./." name m itself, which is not strictly
    // inside it. The empty path and "/" name nothing below the folder.
    for (const char* bad : {"", "/", "../x.json", "/../x.json", "tree-store/../../x.json", "./../x.json", ".", "./", "/./."})
        EXPECT_EXIT_MESSAGE(resolveModelPath("m", bad, file, "path"),
                            file + ": \"path\" must be a relative path inside the model folder: " + bad);
}

// A FIFO or a device where a model file belongs would block the reading or never end: refused
// before it is opened, whatever name leads to it.
TEST(ModelFolder, SpecialFilesAreRefusedBeforeTheyAreOpened) {
    tovanTest::TempFolder folder;
    const fs::path fifo = folder / "tree.json";
    // mkfifo returns 0 on success; without a real FIFO the checks below would test nothing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string message = "Could not open file: " + fifo.string() + ": it is a FIFO, not a regular file.";
    EXPECT_EXIT_MESSAGE(loadModelJson(fifo), message);
    // The relative link summary.json -> tree.json stays inside the folder, so loadModelSummary
    // follows it and refuses the FIFO at its end, not the link.
    fs::create_symlink("tree.json", folder / "summary.json");
    EXPECT_EXIT_MESSAGE(loadModelSummary(folder.path()),
                        "Could not open file: " + (folder / "summary.json").string() + ": it is a FIFO, not a regular file.");
    // This link leads outside the folder, so modelFolderFile refuses it for the link before any
    // device check can name /dev/null.
    fs::create_symlink("/dev/null", folder / "metadata.json");
    EXPECT_EXIT_MESSAGE(modelFolderFile(folder.path(), "metadata.json"),
                        pathText(folder / "metadata.json") + " leads out of the model folder through a symbolic link.");
    // Called directly on the device, refuseSpecialFile names the kind of file it found.
    EXPECT_EXIT_MESSAGE(refuseSpecialFile("/dev/null"),
                        "Could not open file: /dev/null: it is a character device, not a regular file.");
    // A missing file or a folder is left to the reader, which names it.
    refuseSpecialFile(folder / "absent.json");
    refuseSpecialFile(folder.path());
}

// Model files read every number as its correctly rounded value: long mantissas (the writers put
// 1.0954450840206705e19 down as 10954450840206705000.0) and zeros with large exponents, which
// the JSON library's own full-precision conversion misreads.
TEST(ModelFolder, NumbersReadAsTheirCorrectlyRoundedValues) {
    tovanTest::TempFolder folder;
    const fs::path file = folder / "tree.json";
    tovanTest::writeFile(file, R"({"a":"184467440737095516158","b":18446744073709551615,"c":0.0001844674407370955161,)"
                               R"("d":10954450840206705000.0,"e":-1844674407370955161500000.0,)"
                               R"("f":1844674407370955161585.3,"g":0e38,"h":0.000e45})");
    const rapidjson::Document document = loadModelJson(file);
    // A quoted number is a string and must come back as the exact text, digits and all.
    EXPECT_STREQ(document["a"].GetString(), "184467440737095516158");
    // This is the largest 64-bit unsigned value; it must be read as an integer, not rounded
    // through a double.
    EXPECT_EQ(document["b"].GetUint64(), 18446744073709551615ull);
    EXPECT_EQ(document["c"].GetDouble(), 0.0001844674407370955161);
    // The long mantissa written with trailing zeros must give exactly the double the writer
    // started from.
    EXPECT_EQ(document["d"].GetDouble(), 1.0954450840206705e19);
    EXPECT_EQ(document["e"].GetDouble(), -1.8446744073709551615e24);
    EXPECT_EQ(document["f"].GetDouble(), 1844674407370955161585.3);
    // "0e38" and "0.000e45" have large exponents but must still read as exactly zero.
    EXPECT_EQ(document["g"].GetDouble(), 0.0);
    EXPECT_EQ(document["h"].GetDouble(), 0.0);
}

// Every file and folder below a folder, with the contents of the files.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // The link test comes first because is_directory follows links, so a link to a folder
        // would otherwise be recorded as a folder. The iterator does not descend into linked
        // folders, so what a link points at is not recorded.
        if (entry.is_symlink()) state[name] = "<link>";
        else if (entry.is_directory()) state[name] = "<folder>";
        else state[name] = tovanTest::readFile(entry.path());
    }
    return state;
}

class ModelFolderCases : public ::testing::Test {
protected:
    // Wraps ClassifierToJson with the fixture's label and metadata file. The input takes pointers,
    // so the classifier and both paths must outlive exec. The false argument keeps it quiet;
    // VerboseSavePrintsTheFolder uses true.
    void save(const Classifier<unsigned char>& classifier, const fs::path& target) {
        ClassifierToJson<unsigned char, 16u, false>().exec(
            {&classifier, store.label<unsigned char>(), &metadataFile, &target});
    }
    void save(const fs::path& target) { save(*forest, target); }

    // Every save copies this file into the model, so it must exist before the first save.
    void SetUp() override { tovanTest::writeFile(metadataFile, R"({"attributes": []})"); }

    // The members are declared in this order because they are built in this order. maker takes
    // store, and metadataFile is a path inside scratch, so neither may come before what it uses.
    tovanTest::TempFolder scratch;
    tStoreMetadata store;
    TreeMaker maker{store};
    std::unique_ptr<Classifier<unsigned char>> forest = maker.forest<unsigned char>(3, 3);
    // Because it lies inside scratch, metadata.json shows up in every listing and snapshot of
    // scratch.
    fs::path metadataFile = scratch / "metadata.json";
};

TEST_F(ModelFolderCases, AcceptedTargets) {
    struct tCase {
        std::string name;
        std::function<fs::path(const fs::path&)> prepare; // makes the target, returns its path
        std::string folder;                                // where the model lands
    };
    const tCase cases[] = {
        {"missing ancestors are created", [](const fs::path& s) { return s / "a/b/model"; }, "a/b/model"},
        {"an empty folder", [](const fs::path& s) { fs::create_directory(s / "empty"); return s / "empty"; }, "empty"},
        {"a trailing separator", [](const fs::path& s) { return fs::path((s / "slash").string() + "/"); }, "slash"},
    };
    for (const tCase& c : cases) {
        // prepare builds whatever the case needs on disk and returns the target path.
        const fs::path target = c.prepare(scratch.path());
        // The check alone passes and touches nothing (it creates no missing ancestor).
        const auto before = snapshot(scratch.path());
        // runCatchingExit reports whether the check tried to exit; an accepted target must not.
        EXPECT_FALSE(tovanTest::runCatchingExit([&] { checkModelFolderTarget(target); }).exited) << c.name;
        // Equal snapshots show the check created nothing. For "a/b/model", neither "a" nor "a/b"
        // exists yet at this point.
        EXPECT_EQ(snapshot(scratch.path()), before) << c.name;
        // Only the save itself creates the missing ancestors and the model.
        save(target);
        EXPECT_EQ(storeTest::entries(scratch / c.folder),
                  (std::vector<std::string>{"metadata.json", "summary.json", "tree-store"}))
            << c.name;
    }
    // Nothing but the models and the metadata file is left beside them (no staging folders).
    EXPECT_EQ(storeTest::entries(scratch.path()), (std::vector<std::string>{"a", "empty", "metadata.json", "slash"}));
}

TEST_F(ModelFolderCases, AStaleModelIsReplacedCompletely) {
    const fs::path model = scratch / "model";
    // A one-vs-rest model writes a classifier-store folder. The stale file added to it must
    // disappear when a plain forest replaces the model.
    save(*maker.oneVsRest<unsigned char>(3), model);
    tovanTest::writeFile(model / "classifier-store" / "stale.json", "{}");
    const std::string first = tovanTest::readFile(model / "summary.json");
    save(model);
    EXPECT_EQ(storeTest::entries(model), (std::vector<std::string>{"metadata.json", "summary.json", "tree-store"}));
    // The summary changes because the classifier kind changed.
    EXPECT_NE(tovanTest::readFile(model / "summary.json"), first);
    // A save leaves no staging folder or backup beside the target.
    EXPECT_EQ(storeTest::entries(scratch.path()), (std::vector<std::string>{"metadata.json", "model"}));
    // Saving the same classifier again draws new tree names.
    const std::string second = tovanTest::readFile(model / "summary.json");
    // The same forest saved again gives a different summary, because its tree files get new random
    // names.
    save(model);
    EXPECT_NE(tovanTest::readFile(model / "summary.json"), second);
}

// Refused targets: the message comes before anything is touched, and nothing is deleted.
TEST_F(ModelFolderCases, RefusedTargetsAreLeftAlone) {
    // Every refusal message ends with this rule after its own reason.
    const std::string rule = "; only a new path, an empty folder or a model folder is replaced.";
    struct tCase {
        std::string name;
        std::function<fs::path(const fs::path&)> prepare;
        std::string reason;
    };
    // The cases share one scratch folder and run in this order. Files made by earlier cases, such
    // as data and model, remain and are part of the later snapshots.
    const tCase cases[] = {
        {"the current folder", [](const fs::path&) { return fs::path("."); },
         "it names the current folder, a parent folder or the root"},
        {"a parent folder", [](const fs::path& s) { return s / "a" / ".."; },
         "it names the current folder, a parent folder or the root"},
        {"the working folder by name", [](const fs::path&) { return fs::current_path(); },
         "it holds the current working folder"},
        {"a data folder",
         [](const fs::path& s) {
             fs::create_directory(s / "data");
             tovanTest::writeFile(s / "data" / "train.csv", "a,b\n1,2\n");
             tovanTest::writeFile(s / "data" / "metadata.json", "{}");
             return s / "data";
         },
         "it is a folder that holds other things than a model"},
        {"a model folder holding other files",
         [this](const fs::path& s) {
             save(s / "model");
             tovanTest::writeFile(s / "model" / "notes.txt", "mine");
             return s / "model";
         },
         "it is a folder that holds other things than a model"},
        {"a folder of model entries without a summary",
         [](const fs::path& s) {
             fs::create_directories(s / "half" / "tree-store");
             return s / "half";
         },
         "it is a folder without \"summary.json\""},
        {"a plain file",
         [](const fs::path& s) {
             tovanTest::writeFile(s / "file.csv", "x\n");
             return s / "file.csv";
         },
         "it is a file, not a folder"},
        {"a symbolic link to a model",
         [this](const fs::path& s) {
             save(s / "real");
             fs::create_directory_symlink(s / "real", s / "link");
             return s / "link";
         },
         "it is a symbolic link"},
    };
    for (const tCase& c : cases) {
        const fs::path target = c.prepare(scratch.path());
        // The snapshot is taken after prepare, so the files it made are part of the state that
        // must survive.
        const auto before = snapshot(scratch.path());
        // The message quotes target.string() as given. For "." it reads "Cannot save the model to
        // .: it names the current folder, ...".
        const std::string message = "Cannot save the model to " + target.string() + ": " + c.reason + rule;
        EXPECT_EXIT_MESSAGE(checkModelFolderTarget(target), message) << c.name;
        // A full save must stop with the same message the check alone gives, before it writes
        // anything.
        EXPECT_EXIT_MESSAGE(save(target), message) << c.name;
        EXPECT_EQ(snapshot(scratch.path()), before) << c.name;
    }
}

TEST_F(ModelFolderCases, AFailedSaveLeavesThePreviousModelIntact) {
    const fs::path model = scratch / "model";
    save(model);
    // Every failing save below must leave this snapshot, including the saved model, unchanged.
    const auto before = snapshot(scratch.path());
    // A bare tree classifier has no model-folder form.
    const auto tree = std::make_unique<TreeClassifier<unsigned char>>(store.table(), maker.tree(3, 3));
    // A one-vs-rest model whose subs are two forests and one plain tree is refused as a whole.
    const auto ovrWithTree = [&] {
        std::vector<std::unique_ptr<Classifier<bool>>> subs = maker.subForests(2);
        subs.push_back(std::make_unique<TreeClassifier<bool>>(store.table(), maker.tree(2, 2)));
        return makeOvrForestClassifier<unsigned char>(store.table(), std::move(subs));
    }();
    std::vector<tWeightedClassificationTree> nanTrees = maker.trees(3, 2);
    // One NaN weight among three trees is enough to make writing summary.json fail.
    nanTrees[1].weight = std::numeric_limits<float>::quiet_NaN();
    const auto nanForest = makeForestClassifier<unsigned char>(store.table(), std::move(nanTrees));
    const fs::path missing = scratch / "missing.json";
    // A grower may move the trees out of a forest it made; such a forest is not saved.
    auto emptied = maker.forest<unsigned char>(3, 1);
    // The reference cast would throw std::bad_cast if maker.forest ever returned a different kind.
    // Clearing trees copies a forest left behind after its trees were moved out.
    dynamic_cast<ForestClassifier<unsigned char>&>(*emptied).trees.clear();

    EXPECT_EXIT_MESSAGE(save(*tree, model), "ClassifierToJson: Unknown classifier.");
    EXPECT_EXIT_MESSAGE(save(*ovrWithTree, model), "ClassifierToJson: Unknown classifier.");
    // A classifier without a model-folder form is refused before anything is made: not even the
    // missing ancestors of a new target.
    EXPECT_EXIT_MESSAGE(save(*tree, scratch / "new/model"), "ClassifierToJson: Unknown classifier.");
    EXPECT_EXIT_MESSAGE(save(*ovrWithTree, scratch / "new/model"), "ClassifierToJson: Unknown classifier.");
    EXPECT_EXIT_MESSAGE(save(*nanForest, model),
                        "Could not write a NaN or infinite number to JSON file: " + (model / "summary.json").string());
    EXPECT_EXIT_MESSAGE(save(*emptied, model), "ClassifierToJson: a forest without trees cannot be saved.");
    const ClassifierToJson<unsigned char, 16u, false> writer;
    // missing.json is never written, so copying it fails with errno 2 (no such file).
    const tClassifierToJsonInput<unsigned char> noMetadata{forest.get(), store.label<unsigned char>(), &missing, &model};
    EXPECT_EXIT_MESSAGE(writer.exec(noMetadata), "Could not copy the metadata file: " + missing.string() + ", errno:2");
    // Passing the numerical "length" feature as the label must be refused.
    const tClassifierToJsonInput<unsigned char> numericalLabel{forest.get(), store.metadata.featureMap.at("length"),
                                                               &metadataFile, &model};
    EXPECT_EXIT_MESSAGE(writer.exec(numericalLabel), "Output feature type must be nominal.");
    // This one comparison covers every failure above.
    EXPECT_EQ(snapshot(scratch.path()), before);
}

TEST_F(ModelFolderCases, VerboseSavePrintsTheFolder) {
    const fs::path model = scratch / "model";
    // Only the verbose writer (true) prints, so stdout is captured around this one call.
    testing::internal::CaptureStdout();
    ClassifierToJson<unsigned char, 16u, true>().exec({forest.get(), store.label<unsigned char>(), &metadataFile, &model});
    const std::string output = testing::internal::GetCapturedStdout();
    // rfind with position 0 matches only at the start, so the output must begin with this line.
    EXPECT_EQ(output.rfind("Saving classifier to: " + model.string() + "\n", 0), 0u) << output;
    // At some point the progress output must reach 100.00% at the end of a line.
    EXPECT_NE(output.find("(100.00%)\n"), std::string::npos) << output;
}

} // namespace
