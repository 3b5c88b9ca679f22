#include "prediction/PredictionRun.h"

#include "trees/CompiledForest.h"
#include "core/AtomicFile.h"
#include "core/CsvCell.h"
#include "core/Parallel.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"
#include "core/Timer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iostream>
#include <numeric>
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

// Rows predicted together between two writes when each row is predicted on its own: enough to
// keep every thread busy, few enough that their lines take little memory.
constexpr std::uint64_t predictionBlockRows = 4096;
// Runs of rows made into text between two writes when the predictor reads the columns itself.
constexpr std::uint64_t runsPerBlock = 32;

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
    const tPredictionSteps::tRowsStep rowsStep = steps.rows ? steps.rows(columns) : nullptr;
    if (rowsStep) {
        // Runs of rows are made into text in parallel, then written in file order, the bar moving
        // once per run.
        const std::uint64_t runRows = tCompiledForest::rowsPerTask(rows);
        auto runOf = Basics::makeLambda([&](std::uint64_t first) {
            std::string text;
            rowsStep(first, std::min(runRows, rows - first), text);
            return text;
        });
        const std::uint64_t blockRows = runRows * runsPerBlock;
        for (std::uint64_t first = 0; first < rows; first += blockRows) {
            std::vector<std::uint64_t> runs;
            for (std::uint64_t run = first; run < std::min(rows, first + blockRows); run += runRows)
                runs.push_back(run);
            for (const std::string& text : Basics::Batch<16u, decltype(runOf)&>(runOf).exec(runs)) {
                output.write(text);
                bar.update(done += std::min(runRows, rows - done));
            }
        }
    } else {
        // The lines of a block of rows are made in parallel (a row's text depends on that row alone),
        // then written in file order, the bar moving one row per line written.
        auto lineOf = Basics::makeLambda([&](std::uint64_t row) {
            std::string text;
            steps.row(readInstance(columns, row), text);
            text.push_back('\n');
            return text;
        });
        for (std::uint64_t first = 0; first < rows; first += predictionBlockRows) {
            std::vector<std::uint64_t> block(std::min(predictionBlockRows, rows - first));
            std::iota(block.begin(), block.end(), first);
            for (const std::string& text : Basics::Batch<16u, decltype(lineOf)&>(lineOf).exec(std::move(block))) {
                output.write(text);
                bar.update(++done);
            }
        }
    }
    output.commit();
    std::cout << "Predictions have been saved to: " << koTerminal::colourBlue << input.outputFile->string()
              << koTerminal::colourReset << std::endl;
}

} // namespace koML
