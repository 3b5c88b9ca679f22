/*
 * Tests MetadataGenerator, which reads CSV files column by column against attribute settings and
 * returns metadata, feature statistics in attribute order and a clean flag per file, and the
 * generateMetadata driver that writes those results. The helper builds settings with the
 * place-holders "", "NA" and "?", and runs MetadataGenerator<16u> quietly. Every file's header
 * must match the first file's. A file stays clean only when each line has exactly the header's
 * cells, without blank line, quote, CRLF or missing value. Columns holding one value are left out
 * of the metadata and the statistics, and lines the metadata could not describe end the process
 * with a message.
 */
#include <gtest/gtest.h>

#include "core/Json.h"
#include "prep/MetadataGenerator.h"
#include "PrepTestFiles.h"
#include "support/ExitTest.h"

using namespace prepTest;
using namespace tovanTest;

namespace {

rapidjson::Document settingsFor(const std::string& attributeSettings) {
    rapidjson::Document settings;
    // Only the attribute settings vary between tests; the place-holders are fixed, and the empty
    // cell is one of them.
    settings.Parse(R"({"missing-value-place-holders":["","NA","?"],"attribute-settings":)" + attributeSettings + "}");
    return settings;
}

koPrep::tMetadataGeneratorOutput generate(const std::string& attributeSettings, const std::vector<fs::path>& files) {
    CaptureStdout quiet;
    return koPrep::MetadataGenerator<16u>{}.exec({settingsFor(attributeSettings), files});
}

const std::string threeColumns = R"([{"name":"a","type":"nominal"},{"name":"b","type":"nominal"},{"name":"c","type":"nominal"}])";

// Collects the missing counts in the order of the statistics entries, which follows the
// attributes.
std::vector<std::uint64_t> missingCounts(const rapidjson::Document& stats) {
    std::vector<std::uint64_t> counts;
    for (const auto& entry : stats.GetArray())
        counts.push_back(entry["number-of-missing-values"].GetUint64());
    return counts;
}

} // namespace

// A short line counts a missing value in each column it does not reach; empty cells beyond a
// file's header (trailing commas) are no values, but within the first file's columns they are
// cells of those columns (an empty cell is a place-holder here).
TEST(MetadataGenerator, ShortLinesCountMissingValuesAndMakeEveryFileUnclean) {
    TempFolder folder;
    // one.csv: "w,v,u,," has two empty cells past its header, which are no values, and "1" leaves
    // b and c missing. two.csv: "x,y" leaves c missing and "w,v,," gives c an empty cell, so c
    // counts 1 + 1 + 1 = 3.
    writeFile(folder / "one.csv", "a,b,c\nx,y,z\nw,v,u,,\n1\n");
    writeFile(folder / "two.csv", "a,b\nx,y\nw,v,,\n");
    auto output = generate(threeColumns, {folder / "one.csv", folder / "two.csv"});
    EXPECT_EQ(missingCounts(output.featureStatistics), (std::vector<std::uint64_t>{0, 1, 3}));
    EXPECT_EQ(output.fileIsClean, (std::vector<bool>{false, false}));
    // The values of a are x, w and 1; x and w come again from two.csv without adding a value.
    EXPECT_EQ(output.metadata["attributes"][0]["values"].Size(), 3u); // x, w, 1
}

TEST(MetadataGenerator, CleanFlagsPerFile) {
    TempFolder folder;
    writeFile(folder / "clean.csv", "a,b,c\nx,y,z\nw,v,u\n");
    writeFile(folder / "blank.csv", "a,b,c\nx,y,z\n\nw,v,u\n");
    writeFile(folder / "twoEnds.csv", "a,b,c\nx,y,z\n\n");
    writeFile(folder / "quoted.csv", "a,b,c\n\"x\",y,z\n");
    writeFile(folder / "crlf.csv", "a,b,c\r\nx,y,z\r\n");
    writeFile(folder / "header.csv", "a,b,c\n");
    auto output = generate(threeColumns, {folder / "clean.csv", folder / "blank.csv", folder / "twoEnds.csv",
                                          folder / "quoted.csv", folder / "crlf.csv", folder / "header.csv"});
    // Only the plain file and the header-only file are clean; a blank line inside or at the end, a
    // quoted cell and CRLF endings each mark a file.
    EXPECT_EQ(output.fileIsClean, (std::vector<bool>{true, false, false, false, false, true}));
    EXPECT_EQ(koML::json::toJsonString(output.metadata["attributes"][0]["values"]), R"(["w","x"])");
}

TEST(MetadataGenerator, SingleValuedColumnsAreLeftOutOfBothFiles) {
    TempFolder folder;
    // " a" with its leading blank is a column of its own; a and c hold one value each and are
    // dropped, and " a", set numerical, has two texts, below the cap, so it is nominal bool.
    writeFile(folder / "d.csv", "a, a,c\nx,1,z\nx,2,z\n");
    auto output = generate(R"([{"name":"a","type":"nominal"},{"name":" a","type":"numerical"},{"name":"c","type":"nominal"}])",
                           {folder / "d.csv"});
    EXPECT_EQ(koML::json::toJsonString(output.metadata),
              R"({"attributes":[{"type":"nominal","name":" a","ordered":false,"data-type":"bool","values":["1","2"]}],)"
              R"("features":[{"feature-name":" a","attribute-name":" a"}]})");
    ASSERT_EQ(output.featureStatistics.Size(), 1u);

    writeFile(folder / "same.csv", "a,c\nx,z\nx,z\n");
    // When every column holds one value, both outputs are empty.
    auto none = generate(R"([{"name":"a","type":"nominal"},{"name":"c","type":"nominal"}])", {folder / "same.csv"});
    EXPECT_EQ(koML::json::toJsonString(none.metadata), R"({"attributes":[],"features":[]})");
    EXPECT_EQ(koML::json::toJsonString(none.featureStatistics), "[]");
}

TEST(MetadataGenerator, Failures) {
    TempFolder folder;
    writeFile(folder / "d.csv", "a,b,c\nx,y,z\n");
    writeFile(folder / "wide.csv", "a,b,c,d\n");
    writeFile(folder / "other.csv", "a,c,b\n");
    const fs::path d = folder / "d.csv";
    EXPECT_EXIT_MESSAGE(generate(threeColumns, {}), "No dataset paths are supplied!");
    // The settings name only a and b, and the header's third column c makes the run exit with an
    // empty type in the message.
    EXPECT_EXIT_MESSAGE(generate(R"([{"name":"a","type":"nominal"},{"name":"b","type":"nominal"}])", {d}), "Unknown data type: ");
    EXPECT_EXIT_MESSAGE(generate(R"([{"name":"a","type":"text"},{"name":"b","type":"nominal"}])", {d}), "Unknown data type: text");
    // A header differing from the first file's, in width or in order, is refused, and so is a file
    // that cannot be opened.
    EXPECT_EXIT_MESSAGE(generate(threeColumns, {d, folder / "wide.csv"}),
                        "The header of file " + (folder / "wide.csv").string() + " doesn't match!");
    EXPECT_EXIT_MESSAGE(generate(threeColumns, {d, folder / "other.csv"}),
                        "The header of file " + (folder / "other.csv").string() + " doesn't match!");
    EXPECT_EXIT_MESSAGE(generate(threeColumns, {d, folder / "none.csv"}), "Could not open file: " + (folder / "none.csv").string());
    writeFile(folder / "bad.csv", "a,b,c\nx,y,z\n1,2,oops\n");
    EXPECT_EXIT_MESSAGE(generate(R"([{"name":"a","type":"nominal"},{"name":"b","type":"nominal"},{"name":"c","type":"numerical"}])",
                                 {folder / "bad.csv"}),
                        "Can't parse value: z");
}

// Lines the metadata could not describe: cells beyond the file's own header that hold something
// (their values would stand a column off), and a value that is not UTF-8 text (it would make the
// metadata invalid JSON).
TEST(MetadataGenerator, RefusesLinesItCannotDescribe) {
    TempFolder folder;
    const fs::path d = folder / "d.csv", shifted = folder / "shifted.csv", latin1 = folder / "latin1.csv";
    writeFile(d, "a,b,c\nx,y,z\n");
    writeFile(shifted, "a,b\nx,y\n\nx,y,z\n");
    writeFile(latin1, "a,b,c\nx,y,z\nx,caf\xe9,z\n");
    EXPECT_EXIT_MESSAGE(generate(threeColumns, {d, shifted}),
                        "Too many cells in line 4: " + shifted.string() +
                            "\nThe header has 2 cells and the line 3; every comma starts a new cell, also a decimal "
                            "comma or one inside double quotes.");
    // The byte that is not UTF-8 is shown as an \x escape in the message.
    EXPECT_EXIT_MESSAGE(generate(threeColumns, {latin1}),
                        "Line 3 of file " + latin1.string() + " is not UTF-8 text: x,caf\\xe9,z");
}

// Files that hold their header line only describe columns without a value: every column is
// nominal with no values and no missing value.
TEST(MetadataGenerator, HeaderOnlyFilesGiveTheirMetadataAndStatistics) {
    TempFolder folder;
    const fs::path header = folder / "header.csv";
    writeFile(header, "a,b\n");
    // The same header-only file twice: column a is set numerical but has no value, so it is
    // described as nominal, and both files stay clean.
    auto output = generate(R"([{"name":"a","type":"numerical"},{"name":"b","type":"nominal"}])", {header, header});
    EXPECT_EQ(koML::json::toJsonString(output.metadata["attributes"]),
              R"([{"type":"nominal","name":"a","ordered":false,"data-type":"u8","values":[]},)"
              R"({"type":"nominal","name":"b","ordered":false,"data-type":"u8","values":[]}])");
    EXPECT_EQ(koML::json::toJsonString(output.featureStatistics[0]),
              R"({"attribute-name":"a","type":"nominal","number-of-missing-values":0,"stats":{)"
              R"("most-common-value":{"value":"","occurrence":0},"least-common-value":{"value":"","occurrence":0},)"
              R"("mean-count":0},"distribution":[]})");
    EXPECT_EQ(output.fileIsClean, (std::vector<bool>{true, true}));
}

TEST(MetadataGenerator, DriverWritesBothFilesAndNamesFilesToSanitise) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    // "NA" is the only place-holder here, so d.csv has a missing value in column b.
    writeFile("settings.json", R"({"missing-value-place-holders":["NA"],"attribute-settings":[{"name":"a","type":"nominal"},{"name":"b","type":"nominal"}]})");
    writeFile("d.csv", "a,b\nx,NA\ny,z\n");
    {
        CaptureStdout output;
        // The statistics go beside the metadata in "out", which is created; a file with a missing
        // value is named as needing sanitising.
        generateMetadata("settings.json", {"d.csv"}, "out/meta.json");
        EXPECT_EQ(output.text(), "Reading metadata settings from: \"settings.json\"\nGenerating metadata ...\n"
                                 "Verifying dataset headers...\nReading data from files...\nCreating json objects...\n"
                                 "Writing dataset statistics and metadata in: out\nd.csv need to be sanitised !\nDone.\n");
    }
    koML::loadValidatedJson(fs::path("out/meta.json"), "metadata-schema.json");
    koML::loadValidatedJson(fs::path("out/feature-stats.json"), "feature-stats-schema.json");
    {
        CaptureStdout output;
        // Without a folder in the path the files go to the working directory, reported as the
        // current directory.
        generateMetadata("settings.json", {"d.csv"}, "meta.json");
        EXPECT_NE(output.text().find("in: the current directory\n"), std::string::npos);
    }
    EXPECT_TRUE(fs::exists("feature-stats.json"));
    // The metadata path equals the data input, so the run is refused.
    EXPECT_EXIT_MESSAGE(generateMetadata("settings.json", {"d.csv"}, "d.csv"), "Refusing to overwrite the input file: d.csv");
}
