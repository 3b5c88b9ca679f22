/*
 * Checks the metadata settings generator against small CSV files written into scratch folders. The
 * tests cover the type it gives each column from probed cells, the placeholder list it writes, how
 * far it probes, short and overlong rows, headerless input and where header copies go. probe runs
 * the generator with template argument 16 under a stdout capture and returns the settings
 * document. columns flattens that document to name:type strings, so a whole expectation compares
 * in one line. Refusals are checked with EXPECT_EXIT_MESSAGE, which expects the process to end
 * with the quoted message.
 */
#include <gtest/gtest.h>

#include "core/Json.h"
#include "prep/MetadataSettingsGenerator.h"
#include "prep/PathRules.h"
#include "PrepTestFiles.h"
#include "support/ExitTest.h"

using namespace prepTest;
using namespace tovanTest;

namespace {

// noHeader defaults to false, so the first line of the data is taken as the header row. The
// capture keeps the Probing messages out of the test log.
rapidjson::Document probe(const std::vector<fs::path>& files, bool noHeader = false) {
    CaptureStdout quiet;
    return koPrep::MetadataSettingsGenerator<16u>{}.exec({files, noHeader});
}

// "name:type" of every column, in order.
std::vector<std::string> columns(const rapidjson::Document& settings) {
    std::vector<std::string> result;
    // Entries are read in array order, so comparing the result also checks the order of the
    // columns.
    for (const auto& entry : settings["attribute-settings"].GetArray())
        result.push_back(std::string(entry["name"].GetString()) + ":" + entry["type"].GetString());
    return result;
}

} // namespace

TEST(MetadataSettingsGenerator, ProbeTypesEachCell) {
    struct Case {
        std::string cell;
        const char* type;
    };
    // Each cell is placed under age in the second data row, after a row holding 1, so the expected
    // type depends on that one cell. Expected numerical: leading spaces or sign, hex, a quoted
    // number, NaN, ?, the empty cell, one space, NULL, -inf and -1e999. Expected nominal: a
    // trailing space, inf, 1e999, two spaces, lower-case nan and red.
    const std::vector<Case> cases{{"31", "numerical"},    {" 12", "numerical"}, {"+3", "numerical"},  {"0x1A", "numerical"},
                                  {"\"3.5\"", "numerical"}, {"NaN", "numerical"}, {"?", "numerical"},   {"", "numerical"},
                                  {" ", "numerical"},      {"NULL", "numerical"}, {"12 ", "nominal"},   {"inf", "nominal"},
                                  {"-inf", "numerical"},   {"1e999", "nominal"},  {"-1e999", "numerical"}, {"  ", "nominal"},
                                  {"nan", "nominal"},      {"red", "nominal"}};
    // One folder serves every case; each case overwrites d.csv before probing it.
    TempFolder folder;
    for (const Case& c : cases) {
        // The lines end in CRLF, yet x, whose cells stand last before each line end, is expected
        // numerical in every case.
        writeFile(folder / "d.csv", "age,x\r\n1,2\r\n" + c.cell + ",3\r\n");
        // The cell, written in quotes after the comparison, names the failing case in the test
        // log.
        EXPECT_EQ(columns(probe({folder / "d.csv"})), (std::vector<std::string>{std::string("age:") + c.type, "x:numerical"}))
            << '"' << c.cell << '"';
    }
}

TEST(MetadataSettingsGenerator, WritesTheTwelvePlaceHoldersAndNamesAsFound) {
    TempFolder folder;
    // The header ends with a comma, so the third column has an empty name, and a blank line sits
    // between the data rows; the NA under age still leaves it numerical.
    writeFile(folder / "d.csv", "age,colour,\n31,red,1\n\nNA,blue,2\n");
    rapidjson::Document settings = probe({folder / "d.csv"});
    // The twelve placeholders are compared as serialised JSON text, so their order is part of the
    // expectation.
    EXPECT_EQ(koML::json::toJsonString(settings["missing-value-place-holders"]),
              R"(["","NA","na"," ","?","*","NaN","nan","NULL","Null","null","."])");
    // The empty third header cell keeps its empty name rather than a generated one.
    EXPECT_EQ(columns(settings), (std::vector<std::string>{"age:numerical", "colour:nominal", ":numerical"}));
}

TEST(MetadataSettingsGenerator, ProbesOnlyThe502NonEmptyLinesAfterTheFirstOfTheFirstFile) {
    TempFolder folder;
    // Builds a header and the given number of rows counting up from 0, each followed by an empty
    // line, so the row count equals the count of non-empty lines after the header.
    auto numbers = [](int lines) {
        std::string text = "a,b\n";
        for (int i = 0; i < lines; ++i)
            text += std::to_string(i) + ",1\n\n"; // empty lines are not counted
        return text;
    };
    // In late.csv word is the 503rd non-empty line after the header, one past the 502 probed, so a
    // stays numerical. In edge.csv it is the 502nd, so it is probed and a turns nominal.
    writeFile(folder / "late.csv", numbers(502) + "word,1\n");
    writeFile(folder / "edge.csv", numbers(501) + "word,1\n");
    // second.csv would make both columns nominal if probed; passing it after late.csv shows that
    // only the first file is probed.
    writeFile(folder / "second.csv", "a,b\nword,x\n");
    EXPECT_EQ(columns(probe({folder / "late.csv", folder / "second.csv"})),
              (std::vector<std::string>{"a:numerical", "b:numerical"}));
    EXPECT_EQ(columns(probe({folder / "edge.csv"})), (std::vector<std::string>{"a:nominal", "b:numerical"}));
}

// A probed line with fewer cells than columns tests its leading columns only; empty cells beyond
// the columns (trailing commas) are no values, and a cell beyond them that holds something refuses
// the file, where its values would stand a column off.
TEST(MetadataSettingsGenerator, ShortLinesAndCellsBeyondTheHeader) {
    TempFolder folder;
    writeFile(folder / "d.csv", "a,b,c\n1,x,2,,\n3\n4,y\n");
    EXPECT_EQ(columns(probe({folder / "d.csv"})), (std::vector<std::string>{"a:numerical", "b:nominal", "c:numerical"}));
    writeFile(folder / "d.csv", "1,x\n\n2,y,z\n");
    EXPECT_EXIT_MESSAGE(probe({folder / "d.csv"}, true),
                        "Too many cells in line 3: " + (folder / "d.csv").string() +
                            "\nThe header has 2 cells and the line 3; every comma starts a new cell, also a decimal "
                            "comma or one inside double quotes.");
}

TEST(MetadataSettingsGenerator, RefusesFewerThanTwoColumns) {
    TempFolder folder;
    // A single-column file, a file whose first line is empty with a,b below it, and an empty file
    // all get the same refusal.
    for (const char* text : {"id\n1\n", "\na,b\n", ""}) {
        writeFile(folder / "d.csv", text);
        EXPECT_EXIT_MESSAGE(probe({folder / "d.csv"}), "Invalid data file, at least two attributes needed.");
    }
    // A path that does not exist ends the run with that path in the message.
    EXPECT_EXIT_MESSAGE(probe({folder / "missing.csv"}), "Could not open file: " + (folder / "missing.csv").string());
}

TEST(MetadataSettingsGenerator, HeaderlessDataGetsHeaderCopiesBesideEachFile) {
    TempFolder folder;
    fs::create_directory(folder / "dir");
    writeFile(folder / "dir/a.csv", "1,x\n2,y");
    writeFile(folder / "b.csv", "3,z\n");
    // A stale b-w-header.csv is expected to be replaced, as it is not an input of this run.
    writeFile(folder / "b-w-header.csv", "old");
    // Running from inside the folder makes the relative input and copy paths resolve there.
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    CaptureStdout output;
    // The output shows that only the first file is probed; the two columns are named attribute-0
    // and attribute-1.
    rapidjson::Document settings = koPrep::MetadataSettingsGenerator<16u>{}.exec({{"dir/a.csv", "b.csv"}, true});
    EXPECT_EQ(columns(settings), (std::vector<std::string>{"attribute-0:numerical", "attribute-1:nominal"}));
    // The copy is written beside its input inside dir and keeps the input bytes after the header
    // line, including the missing final newline.
    EXPECT_EQ(readFile("dir/a-w-header.csv"), "attribute-0,attribute-1\n1,x\n2,y");
    EXPECT_EQ(readFile("b-w-header.csv"), "attribute-0,attribute-1\n3,z\n");
    EXPECT_EQ(output.text(), "Probing file: \"dir/a.csv\"\nAdding header to data files...\n"
                             "A copy of the data file with an additional header has been written in dir/a-w-header.csv\n"
                             "A copy of the data file with an additional header has been written in b-w-header.csv\n"
                             "Please use the above file(s) from now on.\n");
}

TEST(MetadataSettingsGenerator, RefusesHeaderCopiesThatWouldReplaceAnInputOrEachOther) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    writeFile("a.csv", "1,2\n");
    writeFile("a-w-header.csv", "1,2\n");
    writeFile("a.txt", "1,2\n");
    // The copy of a.csv would be a-w-header.csv, which is itself an input, so the run is refused.
    EXPECT_EXIT_MESSAGE(probe({"a.csv", "a-w-header.csv"}, true), "Refusing to overwrite the input file: a-w-header.csv");
    // a.csv and ./a.txt both map to a-w-header.csv under different spellings; the message quotes
    // the path built from the later input.
    EXPECT_EXIT_MESSAGE(probe({"a.csv", "./a.txt"}, true),
                        "Two outputs of this run would be written to the same file: ./a-w-header.csv");
    // Neither refusal wrote anything, so the input named a-w-header.csv keeps its content.
    EXPECT_EQ(readFile("a-w-header.csv"), "1,2\n");
}

TEST(PathRules, HeaderCopyAndCleanCopyNames) {
    EXPECT_EQ(koPrep::headerCopyPath("dir/data.csv"), fs::path("dir/data-w-header.csv"));
    EXPECT_EQ(koPrep::headerCopyPath("a.b.csv"), fs::path("a.b-w-header.csv"));
    EXPECT_EQ(koPrep::headerCopyPath(".hidden"), fs::path(".hidden-w-header.csv"));
    EXPECT_EQ(koPrep::headerCopyPath("/x.csv").string(), "//x-w-header.csv");
    EXPECT_EQ(koPrep::cleanCopyPath("data/train.csv"), fs::path("data/clean-train.csv"));
    EXPECT_EQ(koPrep::cleanCopyPath("/srv/m/metadata.json"), fs::path("/srv/m/clean-metadata.json"));
    EXPECT_EQ(koPrep::cleanCopyPath("train.csv"), fs::path("clean-train.csv"));
}

TEST(MetadataSettingsGenerator, DriverCreatesTheFoldersAndWritesTheFile) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    writeFile("d.csv", "age,colour\n31,red\nNA,blue\n");
    CaptureStdout output;
    // false means the data has a header; the folders out and out/sub do not exist yet and are
    // expected to be created.
    generateMetadataSettings({"d.csv"}, "out/sub/settings.json", false);
    EXPECT_EQ(output.text(), "Generating metadata settings...\nProbing file: \"d.csv\"\n"
                             "Writing metadata settings into: \"out/sub/settings.json\"\nDone.\n");
    // Loading against the schema checks that the written file is valid metadata settings, not only
    // readable JSON.
    rapidjson::Document written = koML::loadValidatedJson(fs::path("out/sub/settings.json"), "metadata-settings-schema.json");
    EXPECT_EQ(columns(written), (std::vector<std::string>{"age:numerical", "colour:nominal"}));
}
