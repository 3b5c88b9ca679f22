#pragma once

#include "prediction/PredictionRun.h"

#include <array>
#include <filesystem>

namespace koML {

// Predicts every row of a data file with a saved model and writes the predictions CSV. Reads the
// model folder's "metadata.json" and "summary.json", picks the pair of predictors by the
// summary's "output-type" ("Unknown DataColumn type." for any other text) and the entry by its
// "mode" ("Unknown learning mode:" + mode otherwise). Every failure ends the program.
void predictDataFile(const std::filesystem::path& modelFolder, const std::filesystem::path& dataFile,
                     const std::filesystem::path& outputFile, bool explain);

// One entry of the predict table: a predictor, or a refusal of the combination.
using tPredictor = void (*)(tPredictorInput input);
struct tPredictorPair {
    tPredictor classification;
    tPredictor regression;
};
// Indexed by the data type id of the model's output: the label types reach the classification
// predictors, "f32" and "f64" the regression predictors, and every other combination one of the
// two refusals below.
extern const std::array<tPredictorPair, dataTypeCount> predictorPairs;

// End the program with "Output feature type must be nominal." / "... numerical.".
[[noreturn]] void raiseOutputNotNominal(tPredictorInput input);
[[noreturn]] void raiseOutputNotNumerical(tPredictorInput input);

} // namespace koML
