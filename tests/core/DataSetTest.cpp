/*
 * Checks the path from metadata to typed data. readMetadata turns a JSON file, checked against a
 * schema held in the working directory, into attributes plus one map by attribute name and one by
 * feature name. readCsvDataSet or loadDataSet then uses that metadata to read the wanted columns
 * of a CSV file into typed DataColumns inside Features. Further tests cover column storage, row
 * reads with readInstance, and the LabeledDataSet and FeatureTable views built over loaded
 * features. Every fault in a file ends the process with a message, which EXPECT_EXIT_MESSAGE
 * compares in full.
 */
#include "core/DataSet.h"
#include "core/FeatureTable.h"
#include "core/LabeledDataSet.h"
#include "core/Metadata.h"
#include "CoreSchemaFolder.h"
#include "support/ExitTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using koML::DataValue;
using tovanTest::TempFolder;

using coreTest::fixtures;

// The scratch folder of the test schemas, with the fixture data set as well.
class Workspace : public coreTest::SchemaFolder {
public:
    // Adds the fixture data set beside the schemas that the base class copied, so its files can be
    // read by path from the scratch folder.
    Workspace() { std::filesystem::copy(fixtures / "iris-like", files() / "iris-like"); }
    std::filesystem::path metadataFile() const { return files() / "iris-like/metadata.json"; }
    std::filesystem::path dataFile() const { return files() / "iris-like/data.csv"; }

    // Builds a metadata document from the two JSON arrays given as text; every call writes to the
    // file name m.json.
    std::filesystem::path writeMetadata(const std::string& attributes, const std::string& features = "[]") const {
        return files().write("m.json", R"({"attributes": )" + attributes + R"(, "features": )" + features + "}");
    }
};

// The features to load from the fixture. The fixture's header also has a "note" column, which is
// left out here.
const std::set<std::string> wanted{"width", "height", "colour", "flag"};

// The fixture attributes are reached through featureMap by feature name, so a feature's attribute
// is found without knowing the attribute's own name.
TEST(Metadata, FixtureAttributesAndMaps) {
    Workspace work;
    const auto metadata = koML::readMetadata(work.metadataFile());
    ASSERT_EQ(metadata->attributes.size(), 4u);
    const auto& width = koML::asAttribute(*metadata->featureMap.at("width"));
    EXPECT_EQ(width.dataType, koML::dataTypeF32);
    EXPECT_EQ(width.bounds().min, DataValue{0.5f});
    EXPECT_EQ(width.bounds().max, DataValue{9.5f});
    const auto& colour = koML::asAttribute(*metadata->featureMap.at("colour"));
    EXPECT_EQ(colour.valueCount(), 3u);
    EXPECT_FALSE(colour.ordered);
    EXPECT_TRUE(koML::asAttribute(*metadata->featureMap.at("flag")).ordered);
    EXPECT_EQ(metadata->attributeMap.size(), 4u);
}

// Features bind to attributes by name, so one attribute can serve several features, under its own
// name or under others. "ordered" counts only when it is the JSON literal true. A void numerical
// attribute is allowed, and a bound given alone leaves the other bound empty.
TEST(Metadata, BindingRules) {
    Workspace work;
    const auto file = work.writeMetadata(
        R"([{"type": "nominal", "data-type": "u8", "name": "a", "values": ["x"], "ordered": "true"},
            {"type": "numerical", "data-type": "void", "name": "v"},
            {"type": "numerical", "data-type": "f64", "name": "late", "bounds": {"min": 0.5}}])",
        R"([{"feature-name": "a", "attribute-name": "a"}, {"feature-name": "g", "attribute-name": "a"},
            {"feature-name": "h", "attribute-name": "late"}])");
    const auto metadata = koML::readMetadata(file);
    EXPECT_EQ(metadata->attributes.size(), 3u);
    const koML::IAttribute* first = metadata->attributes[0].get();
    EXPECT_EQ(metadata->attributeMap.at("a"), first);
    EXPECT_EQ(metadata->featureMap.at("a"), first);         // a feature shares its attribute's name
    EXPECT_EQ(metadata->featureMap.at("g"), first);         // two features share one attribute
    EXPECT_FALSE(koML::asAttribute(*first).ordered);        // "true" as a string is not the literal
    const auto& late = koML::asAttribute(*metadata->featureMap.at("h"));
    EXPECT_EQ(late.bounds().min, DataValue{0.5});
    EXPECT_TRUE(koML::isEmptyValue(late.bounds().max));     // a missing bound stays empty
    // An empty attributes array is valid and leaves both maps empty.
    const auto empty = koML::readMetadata(work.writeMetadata("[]"));
    EXPECT_TRUE(empty->attributes.empty() && empty->featureMap.empty());
}

// Each case writes a metadata file that readMetadata must refuse. Attribute types and data-type
// names are case-sensitive, so "Nominal" and "F64" fail. A nominal attribute needs a type that can
// hold its codes, a feature must name a known attribute, and attribute names and feature names
// must each be unique.
TEST(Metadata, Failures) {
    Workspace work;
    const struct {
        std::string attributes;
        std::string features;
        std::string message;
    } cases[] = {
        {R"([{"type": "Nominal", "data-type": "u8", "name": "a"}])", "[]", "Unknown attribute type: Nominal"},
        {R"([{"type": "numerical", "data-type": "F64", "name": "a"}])", "[]", "Unknown DataColumn type."},
        {R"([{"type": "nominal", "data-type": "float", "name": "a"}])", "[]", "Unknown DataColumn type."},
        {R"([{"type": "nominal", "data-type": "f32", "name": "a"}])", "[]",
         "Cannot make an nominal attribute of signed data-type: a"},
        {R"([{"type": "nominal", "data-type": "bool", "name": "b", "values": ["x", "y", "z"]}])", "[]",
         "Too many values for the data type of nominal attribute: b"},
        {"[]", R"([{"feature-name": "f", "attribute-name": "nothing"}])", "Unknown feature's attribute: nothing"},
        // Names are looked up, so a second attribute or feature of one name would never be used.
        {R"([{"type": "numerical", "data-type": "f32", "name": "a\tb"}, {"type": "nominal", "data-type": "u8", "name": "a\tb"}])",
         "[]", "two attributes are named \"a\\tb\"; features find their attribute by name, so the second would never be "
               "used. Rename or remove one of them."},
        {R"([{"type": "numerical", "data-type": "f32", "name": "a"}, {"type": "numerical", "data-type": "f32", "name": "b"}])",
         R"([{"feature-name": "f", "attribute-name": "a"}, {"feature-name": "f", "attribute-name": "b"}])",
         "two features are named \"f\"; a data file's columns are found by feature name, so the second would never be "
         "used. Rename or remove one of them."},
    };
    for (const auto& c : cases) {
        const auto file = work.writeMetadata(c.attributes, c.features);
        // Only the duplicate-name messages, the ones that start with "two ", are prefixed with the
        // file's path.
        const std::string message = c.message.starts_with("two ") ? file.string() + ": " + c.message : c.message;
        EXPECT_EXIT_MESSAGE(koML::readMetadata(file), message);
    }
    // A document that breaks the schema, here a number in place of the attributes array, is
    // refused with a message naming the schema file.
    const auto noSchema = work.files().write("s.json", R"({"attributes": 3, "features": []})");
    EXPECT_EXIT_MESSAGE(koML::readMetadata(noSchema),
                        "Input JSON (" + noSchema.string() + ") is invalid according to the schema: metadata-schema.json");
    // The same nominal entry is fine as numerical.
    const auto metadata = koML::readMetadata(work.writeMetadata(R"([{"type": "numerical", "data-type": "f32", "name": "a"}])"));
    EXPECT_EQ(metadata->attributes.size(), 1u);
}

// A bound that is not a value of its attribute's data type is refused, with how to write it, once a
// data set keeps a feature of the attribute (an empty bound would fail far from its cause, in the
// growers); a null bound is an absent one.
TEST(Metadata, UnfitBoundsRefusedWhereAFeatureIsKept) {
    Workspace work;
    const std::string fraction = "Write the bounds of an f32 or f64 attribute as numbers with a fraction, such as 4.0 "
                                 "(a number without one, such as 4, is read as an integer).";
    const struct {
        std::string type;
        std::string bounds;
        std::string advice;
    } cases[] = {
        {"f32", R"({"min": 0, "max": 1.5})", fraction},
        {"f64", R"({"min": 0.5, "max": true})", fraction},
        {"f32", R"({"min": 0.5, "max": 1e39})",
         "The bounds of an f32 attribute lie within the float range (a magnitude up to 3.4028235e38); use the data "
         "type \"f64\" for larger numbers."},
        {"u8", R"({"min": 0, "max": 300})",
         "Write the bounds of a u8 attribute as whole numbers from 0 to 255, without a fraction or exponent, such as 4."},
        {"i16", R"({"min": -1.5, "max": 3})", "Write the bounds of an i16 attribute as whole numbers from -32768 to 32767, "
                                              "without a fraction or exponent, such as 4."},
        {"bool", R"({"min": -1, "max": 1})", "Write the bounds of a bool attribute as true or false."},
    };
    // The first set keeps the feature of the unfit attribute w, and the second keeps only v. The
    // same metadata is therefore refused in one read and accepted in the other.
    const std::set<std::string> both{"w", "v"};
    const std::set<std::string> onlyV{"v"};
    for (const auto& c : cases) {
        const auto file = work.writeMetadata(
            R"([{"type": "numerical", "data-type": ")" + c.type + R"(", "name": "w", "bounds": )" + c.bounds +
                R"(}, {"type": "numerical", "data-type": "f32", "name": "v", "bounds": {"min": null, "max": 2.0}}])",
            R"([{"feature-name": "w", "attribute-name": "w"}, {"feature-name": "v", "attribute-name": "v"}])");
        // readMetadata accepts every case; the bounds are checked only when the data set is read.
        const auto metadata = koML::readMetadata(file);
        const auto data = work.files().write("d.csv", "w,v\n1,1.5\n");
        EXPECT_EXIT_MESSAGE(koML::readCsvDataSet(*metadata, both, data),
                            "Bound does not fit the data type of attribute: w\n" + c.advice)
            << c.type << " " << c.bounds;
        // With only v kept, the unfit bound of w is never checked, and the read succeeds.
        const auto v = koML::readCsvDataSet(*metadata, onlyV, data);
        EXPECT_TRUE(koML::isEmptyValue(koML::asAttribute(*v->find("v")->attribute).bounds().min));
    }
}

// Columns keep header order, while nameMap iterates in sorted name order, as the joined names
// show.
TEST(DataSet, FixtureLoadsTypedColumnsInHeaderOrder) {
    Workspace work;
    const auto metadata = koML::readMetadata(work.metadataFile());
    const auto data = koML::loadDataSet(*metadata, wanted, "CSV", work.dataFile());
    ASSERT_EQ(data->columns.size(), 4u); // "note" is skipped, its unparsable cell never read
    EXPECT_EQ(data->columns[1]->name, "height"); // quotes and the header's carriage return are removed
    EXPECT_EQ(data->rowCount(), 5u);
    EXPECT_EQ(data->find("width")->data.values<float>(), (std::vector<float>{1.5f, 2.5f, 3.5f, 4.0f, 0.5f}));
    EXPECT_EQ(data->find("height")->data.values<double>(), (std::vector<double>{0.25, -1, 2, 1.5, -0.5}));
    // Colour cells become codes, which are the positions of the names in the attribute's values
    // list.
    EXPECT_EQ(data->find("colour")->data.values<unsigned char>(), (std::vector<unsigned char>{0, 1, 0, 2, 0}));
    EXPECT_EQ(data->find("flag")->data.values<bool>(), (std::vector<bool>{false, true, true, false, true}));
    std::string names;
    for (const auto& [name, feature] : data->nameMap) names += name + ";";
    EXPECT_EQ(names, "colour;flag;height;width;");

    // readInstance returns one value per feature in the order given. For row 3 that is colour code
    // 2 and width 4.0. An empty feature list gives an empty row.
    const std::vector<const koML::Feature*> row{data->find("colour"), data->find("width")};
    EXPECT_EQ(koML::readInstance(row, 3), (std::vector<DataValue>{DataValue{static_cast<unsigned char>(2)}, DataValue{4.0f}}));
    EXPECT_TRUE(koML::readInstance({}, 0).empty());

    const std::string csv = "CSV";
    const std::filesystem::path file = work.dataFile();
    // The tDataSource form takes the same four inputs as pointers and loads the same five rows.
    EXPECT_EQ(koML::loadDataSet(koML::tDataSource{metadata.get(), &wanted, &csv, &file})->rowCount(), 5u);
}

// A last line without a line feed is still a row: width reads 1 and 3 here, and "width\n7" gives
// one row.
TEST(DataSet, LineCounting) {
    Workspace work;
    const auto metadata = koML::readMetadata(work.metadataFile());
    const std::set<std::string> width{"width"};
    const auto noFinalNewline = work.files().write("a.csv", "width,height\n1,2\n3,4");
    const auto data = koML::readCsvDataSet(*metadata, width, noFinalNewline);
    ASSERT_EQ(data->columns.size(), 1u);
    EXPECT_EQ(data->columns[0]->data.values<float>(), (std::vector<float>{1, 3}));
    EXPECT_EQ(koML::readCsvDataSet(*metadata, width, work.files().write("b.csv", "width\n7"))->rowCount(), 1u);
    // A header cell with a leading space is another name, skipped unless asked for.
    const auto spaced = koML::readCsvDataSet(*metadata, width, work.files().write("c.csv", " width,width\nx,1\n"));
    EXPECT_EQ(spaced->columns.size(), 1u);
    // A byte-order mark is no part of the first name.
    const auto marked = koML::readCsvDataSet(*metadata, width, work.files().write("e.csv", "\xEF\xBB\xBFwidth\n7\n"));
    ASSERT_EQ(marked->columns.size(), 1u);
    EXPECT_EQ(marked->columns[0]->data.values<float>(), (std::vector<float>{7}));
    // Carriage returns inside header cells go like double quotes when a line feed ends the header.
    const auto returns = koML::readCsvDataSet(*metadata, width, work.files().write("d.csv", "\"x\",wid\rth\r,c\n7,8,9\n"));
    ASSERT_EQ(returns->columns.size(), 1u);
    EXPECT_EQ(returns->columns[0]->data.values<float>(), (std::vector<float>{8}));
}

// A line may end after its last kept cell, and may hold empty cells beyond the header's (trailing
// commas); the header cell "note" is not kept.
TEST(DataSet, LinesEndingBeforeSkippedColumnsOrWithTrailingCommas) {
    Workspace work;
    const auto metadata = koML::readMetadata(work.metadataFile());
    const std::set<std::string> two{"width", "colour"};
    // The data rows test, in order: empty cells past the header's three; a row that stops before
    // the unkept note; a cell of only double quotes past the header; a carriage return after a
    // trailing comma; and no final line feed. All five are read.
    const auto data = koML::readCsvDataSet(
        *metadata, two,
        work.files().write("a.csv", "width,colour,note\n1,red,x,,\n2,blue\n3,green,,\"\"\n4,red,x,\r\n5,red,x"));
    EXPECT_EQ(data->find("width")->data.values<float>(), (std::vector<float>{1, 2, 3, 4, 5}));
    // Colour codes follow the fixture's values list: red is 0, green 1 and blue 2.
    EXPECT_EQ(data->find("colour")->data.values<unsigned char>(), (std::vector<unsigned char>{0, 2, 1, 0, 0}));
}

// File-level refusals. A missing file or a folder cannot be opened, a file needs a header and at
// least one more line, and a lone carriage return is not a line end, so such a file is refused
// with advice.
TEST(DataSet, MalformedFiles) {
    Workspace work;
    const auto metadata = koML::readMetadata(work.metadataFile());
    const TempFolder& folder = work.files();
    const std::set<std::string> two{"width", "colour"};
    auto read = [&](const std::string& name, const std::string& text) {
        return koML::readCsvDataSet(*metadata, two, folder.write(name, text));
    };
    const std::string path = (folder / "x.csv").string();
    EXPECT_EXIT_MESSAGE(koML::readCsvDataSet(*metadata, two, folder / "none.csv"),
                        "Could not open file: " + (folder / "none.csv").string());
    EXPECT_EXIT_MESSAGE(read("x.csv", "width,colour\n"), "Could not find at least two lines: " + path);
    EXPECT_EXIT_MESSAGE(read("x.csv", ""), "Could not find at least two lines: " + path);
    EXPECT_EXIT_MESSAGE(read("x.csv", "width,colour\r1,red\r2,blue\r"),
                        path + ": its lines end with a lone carriage return (\\r), which is no line end here; save it "
                               "with line feed (\\n) or carriage return and line feed (\\r\\n) line ends.");
    EXPECT_EXIT_MESSAGE(koML::readCsvDataSet(*metadata, two, folder.path()),
                        "Could not open file: " + folder.path().string() + ": it is a folder, not a file.");
    // A header that names a column twice, kept or not, as the names are once cleaned, or that has
    // two or more columns without a name; the repeat that comes first is reported.
    const auto twice = [](const std::string& name) {
        return "the header names the column \"" + name +
               "\" twice; every reader looks columns up by name, so the second would never be used. Rename one "
               "of them.";
    };
    // Columns are numbered from 1. Up to ten numbers are listed; beyond that, nine are listed plus
    // a count. For example, 12 unnamed columns, 3 to 14, list 3 to 11 and "3 more".
    const auto unnamed = [](const std::string& count, const std::string& columns) {
        return "the header has " + count + " columns without a name (columns " + columns +
               "); every reader looks columns up by name, so only the first of them would ever be used. Name "
               "them or remove them.";
    };
    const struct {
        std::string text;
        std::string refusal;
    } repeated[] = {
        {"width,colour,width\n1,red,2\n", twice("width")},
        {"note,width,colour,note\n1,2,red,x\n", twice("note")},
        {"\"width\",colour,width\r\n1,red,2\r\n", twice("width")},
        {"width,a\x07,colour,a\x07\n1,x,red,x\n", twice("a\\x07")},
        {"width,,colour,\n1,,red,\n", unnamed("2", "2 and 4")},
        {"width,\"\",colour,,\r\n1,,red,,\r\n", unnamed("3", "2, 4 and 5")},
        {"width,colour" + std::string(12, ',') + "\n1,red\n", unnamed("12", "3, 4, 5, 6, 7, 8, 9, 10, 11 and 3 more")},
        {"width,colour" + std::string(10, ',') + "\n1,red\n", unnamed("10", "3, 4, 5, 6, 7, 8, 9, 10, 11 and 12")},
        {"width,,width,,colour\n1,,2,,red\n", twice("width")},
        {"width,,,width,colour\n1,,,2,red\n", unnamed("2", "2 and 3")},
    };
    for (const auto& r : repeated) EXPECT_EXIT_MESSAGE(read("x.csv", r.text), path + ": " + r.refusal) << r.text;
    // One column without a name is no repeat.
    EXPECT_EQ(read("x.csv", "width,colour,\n1,red,\n")->find("colour")->data.values<unsigned char>(),
              (std::vector<unsigned char>{0}));
}

TEST(DataSet, MalformedCells) {
    Workspace work;
    const auto metadata = koML::readMetadata(work.metadataFile());
    const TempFolder& folder = work.files();
    const std::set<std::string> two{"width", "colour", "size"};
    const std::string path = (folder / "x.csv").string();
    // The second line says where the cell stands and why its attribute refuses it.
    auto unparsable = [&path](const std::string& cell, int line, const std::string& feature) {
        const std::string reason =
            feature == "colour" ? "the value is not among the values of its nominal attribute \"colour\" in the metadata."
                                : "the value does not read as a number of the data type f32.";
        return "Could not parse data value: " + cell + "\nFile " + path + ", line " + std::to_string(line) +
               ", feature \"" + feature + "\": " + reason;
    };
    auto tooMany = [&path](int line, int headerCells, int lineCells) {
        return "Too many cells in line " + std::to_string(line) + ": " + path + "\nThe header has " +
               std::to_string(headerCells) + " cells and the line " + std::to_string(lineCells) +
               "; every comma starts a new cell, also a decimal comma or one inside double quotes.";
    };
    // Data cells keep what header cells lose: a carriage return before the line feed and double
    // quotes stay in the cell and make it unparsable. The messages show such characters as
    // escapes.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"width,size\n1,2\n", "Unknown feature's attribute: size"},
        {"width,colour\n1,red\n2,purple\n", unparsable("purple", 3, "colour")},
        {"width,colour\n1,red\r\n", unparsable("red\\r", 2, "colour")},
        {"width,colour\n\"1\",red\n", unparsable("\"1\"", 2, "width")},
        {"width,colour\n1\x1b,red\n", unparsable("1\\x1b", 2, "width")},
        // Lines and empty lines that end before a kept cell are reported instead of leaving zeros in the row.
        {"width,colour\n1,red\n2\n", "Too few cells in line 3: " + path},
        {"width,colour\n1,red\n\n2,red\n", "Too few cells in line 3: " + path},
        {"width,colour\n1,red\n\n", "Too few cells in line 3: " + path},
        {"width,note,colour\n1,x,red\n2,x\n", "Too few cells in line 3: " + path},
        // Cells beyond the header's that hold something shift or add values: the line is refused,
        // also where a shifted cell does not parse (a decimal comma).
        {"width,colour\n1,red\n2,blue,junk\n", tooMany(3, 2, 3)},
        {"width,colour\n1,red,,x,\n", tooMany(2, 2, 5)},
        {"width,colour,note\n5,1,red,x\n", tooMany(2, 3, 4)},
        {"colour,width\nred,5,1\n", tooMany(2, 2, 3)},
    };
    // Every case writes x.csv again. The wanted set names "size", which the metadata lacks, but
    // only a header with that column reaches that refusal.
    for (const auto& c : cases)
        EXPECT_EXIT_MESSAGE(koML::readCsvDataSet(*metadata, two, folder.write("x.csv", c.text)), c.message) << c.text;
    // The data type name is case-sensitive: "CSV" loads, while "csv" is refused.
    EXPECT_EXIT_MESSAGE(koML::loadDataSet(*metadata, two, "csv", folder / "x.csv"), "Unknown data type: csv");
}

// A column is made from a data-type id and a row count and is filled with zeros of that type.
// Asking for another element type throws, and an id beyond the known types exits.
TEST(DataColumn, TypedZeroFilledStorage) {
    const koML::DataColumn bits(koML::dataTypeBool, 3);
    EXPECT_EQ(bits.values<bool>(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(koML::DataColumn(koML::dataTypeU64, 2).values<unsigned long long>().size(), 2u);
    EXPECT_THROW((void)bits.values<float>(), std::bad_variant_access);
    EXPECT_EXIT_MESSAGE(koML::DataColumn(12, 1), "Unknown basic data type: 12");

    const auto attribute = koML::makeNumericalAttribute[koML::dataTypeI16]("s", {});
    // A Feature binds a name, its attribute and a column of two rows. set needs the column's exact
    // alternative, so an int written into the short column throws.
    koML::Feature feature("s", attribute.get(), 2);
    feature.set(1, DataValue{static_cast<short>(-7)});
    EXPECT_EQ(feature.get(1), DataValue{static_cast<short>(-7)});
    EXPECT_THROW(feature.set(0, DataValue{7}), std::bad_variant_access);
    const auto none = koML::makeNumericalAttribute[koML::dataTypeVoid]("v", {});
    const koML::Feature empty("v", none.get(), 2);
    // A void feature stores nothing and reads back the empty value.
    EXPECT_EQ(koML::readInstance({&empty}, 1), (std::vector<DataValue>{DataValue{}}));
    EXPECT_TRUE(koML::isCarriageReturnOrQuote('\r') && koML::isCarriageReturnOrQuote('"'));
    EXPECT_FALSE(koML::isCarriageReturnOrQuote('\n') || koML::isCarriageReturnOrQuote('\''));
}

// addRow adds a row's weight to the class given by its output feature's value. Colour codes are 0,
// 1, 0, 2, 0 and the last row weighs 2, so class 0 gets 1 + 1 + 2 = 4, classes 1 and 2 get 1 each,
// and the total is 6.
TEST(LabeledDataSet, FixtureViewsWeighTheClasses) {
    Workspace work;
    const auto metadata = koML::readMetadata(work.metadataFile());
    const auto data = koML::loadDataSet(*metadata, wanted, "CSV", work.dataFile());
    koML::tInputOutputFeatures byColour{{data->find("height"), data->find("width")}, data->find("colour")};
    koML::LabeledDataSet<unsigned char> view(&byColour);
    for (std::uint64_t row = 0; row < data->rowCount(); ++row) view.addRow(row, row == 4 ? 2.0f : 1.0f);
    EXPECT_EQ(view.classCount(), 3u);
    EXPECT_EQ(view.total(), 6.0f);
    EXPECT_EQ(std::vector<float>(view.classWeights(), view.classWeights() + 3), (std::vector<float>{4, 1, 1}));

    // With flag as the output, rows 0 and 3 are false, giving a weight of 2, and the other three
    // rows are true, giving 3.
    koML::tInputOutputFeatures byFlag{{data->find("colour")}, data->find("flag")};
    koML::LabeledDataSet<bool> flags(&byFlag);
    for (std::uint64_t row = 0; row < data->rowCount(); ++row) flags.addRow(row, 1.0f);
    EXPECT_EQ(flags.classWeight(0), 2.0f);
    EXPECT_EQ(flags.classWeight(1), 3.0f);

    // The feature table lists only the input features, in order, with their attributes; the output
    // feature is left out.
    const auto table = koML::makeFeatureTable(byColour);
    EXPECT_EQ(table->names, (std::vector<std::string>{"height", "width"}));
    EXPECT_EQ(table->attributes[1], metadata->featureMap.at("width"));
    auto owned = koML::makeFeatureTable(koML::tInputOutputFeatures{{}, data->find("colour")});
    EXPECT_TRUE(owned->names.empty() && owned->attributes.empty());
    // deleteFeatureTable frees the table and sets the caller's pointer to null.
    koML::deleteFeatureTable(owned);
    EXPECT_EQ(owned, nullptr);
}

} // namespace
