// Fuzz target of the metadata reader with schema validation: the input is a metadata file. Every
// attribute built is then put through its operations (parse, text, distance, test, random split,
// search box) with a fixed list of cell texts, and a data file with one column per feature and
// a row of each attribute's own texts is read back through the CSV reader.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/Attribute.h"
#include "core/DataSet.h"
#include "core/Json.h"
#include "core/Metadata.h"

namespace {

const std::vector<std::string_view> cellTexts = {
    "", "0", "1", "-1", "2", "255", "256", "65536", "-129", "4294967296", "18446744073709551615",
    "18446744073709551616", "-9223372036854775809", "1.5", "-0.0", "1e38", "1e39", "1e308", "1e999",
    "nan", "inf", "-inf", "0x10", " 7", "7 ", "true", "red", "a", "\"a\"", "a\r"};

bool hasBounds(const koML::Attribute& attribute) {
    return attribute.isNominal() ||
           (!koML::isEmptyValue(attribute.bounds().min) && !koML::isEmptyValue(attribute.bounds().max));
}

// A numerical "bool" attribute draws an empty threshold, which no split ever holds: its test is
// left to the growers that use random splits.
bool isTestable(const koML::SplitCondition& condition) {
    return condition.index() != 0 || !koML::isEmptyValue(std::get<0>(condition));
}

void exercise(const koML::IAttribute& attribute) {
    const koML::Attribute& data = koML::asAttribute(attribute);
    std::vector<koML::DataValue> values;
    for (std::string_view text : cellTexts) {
        const koML::DataValue value = attribute.parse(text);
        if (koML::isEmptyValue(value)) continue;
        (void)attribute.toString(value);
        values.push_back(value);
    }
    if (!hasBounds(data)) return;
    std::vector<float> lower;
    std::vector<float> upper;
    attribute.appendBounds(lower, upper);
    const koML::SplitCondition fromBox = attribute.splitFromFloats(lower, 0);
    const koML::SplitCondition fromUpper = attribute.splitFromFloats(upper, 0);
    const koML::SplitCondition random = attribute.randomSplit();
    for (const koML::DataValue& value : values) {
        for (const koML::SplitCondition* condition : {&fromBox, &fromUpper, &random}) {
            if (isTestable(*condition)) (void)attribute.test(*condition, value);
        }
        (void)attribute.distance(value, values.front());
    }
}

// A cell text the attribute writes itself: its first value name, its minimum, or the first fixed
// text that parses.
std::string cellOf(const koML::IAttribute& attribute) {
    const koML::Attribute& data = koML::asAttribute(attribute);
    if (data.isNominal()) return attribute.toString(koML::jsonToDataValue(data.dataType, rapidjson::Value(0u)));
    if (!koML::isEmptyValue(data.bounds().min)) return attribute.toString(data.bounds().min);
    for (std::string_view text : cellTexts) {
        const koML::DataValue value = attribute.parse(text);
        if (!koML::isEmptyValue(value)) return attribute.toString(value);
    }
    return {};
}

// A header of every feature name and one row of texts the attributes wrote themselves.
std::string dataFileOf(const koML::tMetadata& metadata) {
    std::string header;
    std::string row;
    for (const auto& [name, attribute] : metadata.featureMap) {
        if (!header.empty()) {
            header += ',';
            row += ',';
        }
        header += name;
        row += cellOf(*attribute);
    }
    return header + '\n' + row + '\n';
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovanFuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path run = tovanFuzz::freshRunFolder();
    tovanFuzz::writeFile(run / "metadata.json", tovanFuzz::asText(data, size));
    tovanFuzz::runReader([&] {
        const std::unique_ptr<koML::tMetadata> metadata = koML::readMetadata(run / "metadata.json");
        for (const auto& attribute : metadata->attributes) exercise(*attribute);
        std::set<std::string> columns;
        for (const auto& [name, attribute] : metadata->featureMap) columns.insert(name);
        tovanFuzz::writeFile(run / "data.csv", dataFileOf(*metadata));
        (void)koML::readCsvDataSet(*metadata, columns, run / "data.csv");
    });
    return 0;
}
