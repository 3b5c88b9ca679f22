#include "prediction/PredictionRun.h"

#include "core/CsvCell.h"
#include "core/FileSystem.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"
#include "core/Timer.h"

#include <atomic>
#include <cstdint>
#include <iostream>
#include <set>
#include <vector>

namespace koML {

std::unique_ptr<DataSet> readDataFileTimed(const tDataSource& source) {
    Basics::Timer timer("Reading data file");
    return loadDataSet(source);
}

void appendQuotedCell(std::string& line, std::string_view text) {
    const std::size_t start = line.size();
    appendCsvCell(line, text);
    // The CSV rule quotes only cells that need it; these cells are quoted in any case.
    if (line.size() == start + text.size()) {
        line.insert(start, 1, '"');
        line.push_back('"');
    }
}

namespace {

// The data columns of the model's features, in model order.
std::vector<const Feature*> resolveColumns(const DataSet& data, const tFeatureTable& features) {
    std::vector<const Feature*> columns;
    columns.reserve(features.names.size());
    for (const std::string& name : features.names) {
        const Feature* column = data.find(name);
        if (column == nullptr) koTerminal::exitProgram("Could not find feature: " + koTerminal::escapeControl(name));
        columns.push_back(column);
    }
    return columns;
}

} // namespace

void runPrediction(const tPredictorInput& input, const tPredictionSteps& steps) {
    const tFeatureTable& features = *steps.features;
    const std::set<std::string> names(features.names.begin(), features.names.end());
    const std::string dataSetType = "CSV";
    const std::unique_ptr<DataSet> data = readDataFileTimed({input.metadata, &names, &dataSetType, input.dataFile});
    std::cout << data->rowCount() << " instances to predict have been loaded from: " << koTerminal::colourBlue
              << input.dataFile->string() << koTerminal::colourReset << std::endl;
    const std::vector<const Feature*> columns = resolveColumns(*data, features);
    std::cout << "Performing predictions..." << std::endl;

    // Everything that can refuse the run has been checked: from here on only a failing write
    // ends it, and the writer then removes its temporary file.
    AtomicFile output(*input.outputFile);
    std::string line = steps.header;
    line.push_back('\n');
    output.write(line);

    const std::uint64_t rows = columns.empty() ? 0 : columns.front()->data.rowCount();
    koTerminal::ProgressBar bar(rows);
    bar.update(0);
    std::atomic<std::uint64_t> done{0};
    for (std::uint64_t row = 0; row < rows; ++row) {
        const tInstance instance = readInstance(columns, row);
        line.clear();
        steps.row(instance, line);
        line.push_back('\n');
        output.write(line);
        bar.update(++done);
    }
    output.commit();
    std::cout << "Predictions have been saved to: " << koTerminal::colourBlue << input.outputFile->string()
              << koTerminal::colourReset << std::endl;
}

} // namespace koML
