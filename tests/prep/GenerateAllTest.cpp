/*
 * Tests generateAll, which turns CSV files into metadata settings, metadata, feature statistics
 * and learning settings in an output folder, writing "clean-" copies of the data when cleaning is
 * needed. Each test runs in a new temporary folder made the working directory, with the schema
 * folder reachable, so relative paths land inside it. generateAll takes the file list by reference
 * and, where it cleans, replaces the entries with the copies' paths; the settings then name those
 * copies relative to the output folder. expectLearnable reads the written settings back the way
 * learning does and checks the data loads.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/DataSet.h"
#include "core/Metadata.h"
#include "prep/GenerateAll.h"
#include "prep/MetadataSettingsGenerator.h"
#include "PrepTestFiles.h"
#include "support/ExitTest.h"

using namespace prepTest;
using namespace tovanTest;

namespace {

// One shipped fixture: whether it gets cleaned copies, and the learn mode and output feature the
// settings must name.
struct tShippedCase {
    std::string name;
    bool needsCleaning;
    const char* mode;
    const char* output;
};

// The learn settings' files, resolved against the settings' folder as the learn driver does,
// must read with the learning reader: every kept cell parses with its attribute.
void expectLearnable(const fs::path& settingsFile) {
    rapidjson::Document settings = koML::loadValidatedJson(settingsFile, "settings-schema.json");
    const fs::path folder = settingsFile.parent_path();
    auto metadata = koML::readMetadata(folder / settings["metadata-file"].GetString());
    std::set<std::string> columns;
    // Every feature of the metadata is requested as a column, so the reader has to parse every
    // kept cell with its attribute.
    for (const auto& [name, attribute] : metadata->featureMap)
        columns.insert(name);
    auto data = koML::loadDataSet(*metadata, columns, "CSV", folder / settings["training-dataset"]["path"].GetString());
    EXPECT_EQ(data->columns.size(), columns.size());
    EXPECT_GT(data->rowCount(), 0u);
    // The output feature has to be one of the loaded columns.
    EXPECT_NE(data->find(settings["output-feature"].GetString()), nullptr);
}

} // namespace

// The data files are copied so that clean copies are written in the temporary folder, beside the
// copied file.
TEST(GenerateAll, EveryShippedDataSetGivesLearnableSettings) {
    const std::vector<tShippedCase> cases{{"iris", false, "classification", "Species"},
                                          {"breast-cancer", true, "classification", "Class"},
                                          {"penguins", true, "classification", "species"},
                                          {"concrete", false, "regression", "compressive_strength"},
                                          {"servo", false, "classification", "Class"},
                                          {"airquality", true, "classification", "Day"}};
    for (const tShippedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
        fs::create_directory("data");
        fs::copy_file(fixture(c.name + ".csv"), "data/" + c.name + ".csv");
        std::vector<fs::path> dataFiles{"data/" + c.name + ".csv"};
        {
            CaptureStdout quiet;
            // Mode 1 takes a single file; the output folder lies one level below the working
            // directory, so dataset paths in the settings start with "../".
            generateAll(dataFiles, 1, "generated-settings", false);
        }
        const fs::path out = "generated-settings";
        koML::loadValidatedJson(out / "metadata-settings.json", "metadata-settings-schema.json");
        koML::loadValidatedJson(out / "metadata.json", "metadata-schema.json");
        koML::loadValidatedJson(out / "feature-stats.json", "feature-stats-schema.json");
        // A clean metadata file and a clean data copy are written together, and only for fixtures
        // that need cleaning.
        EXPECT_EQ(fs::exists(out / "clean-metadata.json"), c.needsCleaning);
        EXPECT_EQ(fs::exists("data/clean-" + c.name + ".csv"), c.needsCleaning);
        rapidjson::Document settings = load(out / "settings.json");
        EXPECT_STREQ(settings["learner-settings"]["mode"].GetString(), c.mode);
        EXPECT_STREQ(settings["output-feature"].GetString(), c.output);
        EXPECT_STREQ(settings["metadata-file"].GetString(), c.needsCleaning ? "clean-metadata.json" : "metadata.json");
        EXPECT_EQ(std::string(settings["training-dataset"]["path"].GetString()),
                  "../data/" + std::string(c.needsCleaning ? "clean-" : "") + c.name + ".csv");
        // Resolving the settings' path from the output folder gives back the list entry, which is
        // already the clean copy when one was written.
        EXPECT_EQ(dataFiles.front(), fs::path(settings["training-dataset"]["path"].GetString()).lexically_relative("..")
                                         .lexically_normal());
        expectLearnable(out / "settings.json");
    }
}

// The files have no header line, which the final argument true marks; row 2 of a.csv holds an
// empty cell and b.csv ends its line with CRLF.
TEST(GenerateAll, HeaderlessDataNeedingCleaningGoesThroughHeaderCopies) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    fs::create_directory("data");
    writeFile("data/a.csv", "1,x,yes\n2,,no\n3,y,yes\n");
    writeFile("data/b.csv", "4,x,no\r\n");
    std::vector<fs::path> dataFiles{"data/a.csv", "data/b.csv"};
    CaptureStdout output;
    generateAll(dataFiles, 0, "", true);
    // Both files are replaced by cleaned copies with a generated header; mode 0 takes the first
    // for training and the second for testing.
    EXPECT_EQ(dataFiles, (std::vector<fs::path>{"data/clean-a-w-header.csv", "data/clean-b-w-header.csv"}));
    // Header names are attribute-<index>, and the empty cell becomes "missing-attribute-" with the
    // column index.
    EXPECT_EQ(readFile("data/clean-a-w-header.csv"), "attribute-0,attribute-1,attribute-2\n1,x,yes\n2,missing-attribute-1,no\n3,y,yes\n");
    rapidjson::Document settings = load("settings.json");
    EXPECT_STREQ(settings["metadata-file"].GetString(), "clean-metadata.json");
    EXPECT_STREQ(settings["validation-settings"]["testing-dataset"]["path"].GetString(), "data/clean-b-w-header.csv");
    // An empty output folder is reported as the current directory; only the end of the output is
    // compared, since earlier lines come from the other generation steps.
    const std::string tail = "Generating machine learning settings ...\nWriting main settings in: settings.json\n"
                             "All files are written in: the current directory\nDone.\n";
    const std::string text = output.text();
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    expectLearnable("settings.json");
}

// Files without a missing value or bad line are used as given, and no clean metadata is written.
TEST(GenerateAll, CleanDataKeepsTheGivenFilesAndMetadataSettingsMatchTheSingleCommand) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    writeFile("d.csv", "a,b\n1,x\n2,y\n");
    writeFile("t.csv", "a,b\n3,x\n");
    std::vector<fs::path> dataFiles{"d.csv", "t.csv"};
    {
        CaptureStdout quiet;
        generateAll(dataFiles, 0, "out/nested", false);
        generateMetadataSettings({"d.csv", "t.csv"}, "single.json", false);
    }
    // The metadata settings from generateAll must match byte for byte those of the single command
    // on the same files.
    EXPECT_EQ(readFile("out/nested/metadata-settings.json"), readFile("single.json"));
    EXPECT_FALSE(fs::exists("out/nested/clean-metadata.json"));
    rapidjson::Document settings = load("out/nested/settings.json");
    // The output folder is two levels deep, so the dataset paths climb two levels.
    EXPECT_STREQ(settings["training-dataset"]["path"].GetString(), "../../d.csv");
    EXPECT_STREQ(settings["validation-settings"]["testing-dataset"]["path"].GetString(), "../../t.csv");
}

TEST(GenerateAll, RefusalsComeBeforeAnythingIsWritten) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    writeFile("d.csv", "a,b\n1,x\n");
    std::vector<fs::path> one{"d.csv"};
    std::vector<fs::path> none;
    // Mode 0 needs two files and mode 1 one; each refusal exits before any output folder or file
    // exists.
    EXPECT_EXIT_MESSAGE(generateAll(one, 0, "out", false), "Train and test validation mode requires at least two dataset files!");
    EXPECT_EXIT_MESSAGE(generateAll(none, 0, "out", false), "Train and test validation mode requires at least two dataset files!");
    EXPECT_EXIT_MESSAGE(generateAll(none, 1, "out", false), "At least one dataset file is required!");
    std::vector<fs::path> named{"metadata.json"};
    writeFile("metadata.json", "a,b\n1,x\n");
    // With an empty output folder the metadata would be written to metadata.json in the working
    // directory, which is the input file here.
    EXPECT_EXIT_MESSAGE(generateAll(named, 1, "", false), "Refusing to overwrite the input file: metadata.json");
    EXPECT_FALSE(fs::exists("out"));
    EXPECT_FALSE(fs::exists("metadata-settings.json"));
}
