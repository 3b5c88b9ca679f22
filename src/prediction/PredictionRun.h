#pragma once

// What every predictor receives from the predict driver, and the prediction run the predictors
// share: data reading, column matching, the output file and the row loop. A predictor prints its
// loading message, loads its model and hands the run its own pieces: the model's features, the
// header text and the text of one row.

#include "classifiers/Classifier.h"
#include "core/DataSet.h"
#include "core/FeatureTable.h"
#include "core/Json.h"
#include "core/Metadata.h"

#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace koML {

// Everything a predictor needs, borrowed from the driver for one call.
struct tPredictorInput {
    const std::filesystem::path* modelFolder;
    const tMetadata* metadata;            // the model's "metadata.json"
    const rapidjson::Document* summary;   // the model's "summary.json"
    const std::filesystem::path* dataFile;
    const std::filesystem::path* outputFile;
    bool explain;                         // "-e": only the classification predictors read it
};

// The predictor's own pieces of the run.
struct tPredictionSteps {
    // The model's input features: their names pick and order the data columns.
    const tFeatureTable* features;
    // The header line's text, without the line break. Made before the output file is opened.
    std::string header;
    // Appends the cells of one row (without the line break) for the instance, one value per model
    // feature in model order.
    std::function<void(const tInstance& instance, std::string& line)> row;
    // Appends the lines (each ended by a line break) of `count` rows from row `first` on.
    using tRowsStep = std::function<void(std::uint64_t first, std::uint64_t count, std::string& text)>;
    // Optional: given the data columns of the model's features (in model order), a step that makes
    // the lines of consecutive rows straight from the columns, or an empty step when `row` must
    // serve instead.
    std::function<tRowsStep(const std::vector<const Feature*>& columns)> rows = nullptr;
};

// Reads the data file with only the model's columns, reports it, matches the model's features to
// the columns ("Could not find feature: " + name), then writes the header and one line per row
// while a progress bar runs. The output file is written whole or not at all: it appears complete
// when the closing message is printed, and any failure before leaves a previous file untouched.
void runPrediction(const tPredictorInput& input, const tPredictionSteps& steps);

// loadDataSet under the timer "Reading data file".
std::unique_ptr<DataSet> readDataFileTimed(const tDataSource& source);

// Appends a cell that is always in double quotes, inner quotes doubled (explanation cells).
void appendQuotedCell(std::string& line, std::string_view text);

} // namespace koML
