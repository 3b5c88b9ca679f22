// Fuzz target of the CSV data reader: the input is a data file read with a metadata file that
// holds a numerical attribute of every data type and a nominal attribute of every label type
// (fixtures/csv). Every row read is walked back through readInstance and the attributes' texts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "core/DataSet.h"
#include "core/Metadata.h"

namespace {

std::unique_ptr<koML::tMetadata> metadata;
std::set<std::string> columns;

void readBack(const koML::DataSet& data) {
    std::vector<const koML::Feature*> features;
    for (const auto& column : data.columns) features.push_back(column.get());
    for (std::uint64_t row = 0; row < data.rowCount(); ++row) {
        const std::vector<koML::DataValue> values = koML::readInstance(features, row);
        for (std::size_t i = 0; i < values.size(); ++i) (void)features[i]->attribute->toString(values[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovanFuzz::setUp("csv");
    tovanFuzz::runReader([] { metadata = koML::readMetadata("metadata.json"); });
    if (!metadata) tovanFuzz::fault("the fixture metadata does not load");
    for (const auto& [name, attribute] : metadata->featureMap) columns.insert(name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = tovanFuzz::freshRunFolder() / "data.csv";
    tovanFuzz::writeFile(file, tovanFuzz::asText(data, size));
    tovanFuzz::runReader([&] {
        const std::unique_ptr<koML::DataSet> dataSet = koML::loadDataSet(*metadata, columns, "CSV", file);
        readBack(*dataSet);
    });
    return 0;
}
