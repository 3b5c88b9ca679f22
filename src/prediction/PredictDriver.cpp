/*
 * Chooses and runs the predictor for a saved model. It first checks the output path, then reads
 * the model's description files. It indexes the predictor table by the output data type, picks the
 * classification or regression entry by the summary's mode, and calls it. Each type and mode
 * combination lands on either a predictor or one of the two refusals.
 */
#include "prediction/PredictDriver.h"

#include "core/AtomicFile.h"
#include "core/OutputPaths.h"
#include "core/Terminal.h"
#include "prediction/ClassificationPredictor.h"
#include "prediction/ModelFiles.h"
#include "prediction/RegressionPredictor.h"

#include <string>
#include <type_traits>

namespace koML {

namespace fs = std::filesystem;

void raiseOutputNotNominal(tPredictorInput) {
    koTerminal::exitProgram(std::string("Output feature type must be nominal."));
}

void raiseOutputNotNumerical(tPredictorInput) {
    koTerminal::exitProgram(std::string("Output feature type must be numerical."));
}

// Each slot is chosen at compile time from the data type. A label type refuses regression, a
// floating type refuses classification, and any other type refuses both. For example, "f32" gives
// {raiseOutputNotNominal, predictRegression<float>}.
const std::array<tPredictorPair, dataTypeCount> predictorPairs = makeDataTypeTable([](auto type) -> tPredictorPair {
    using V = typename decltype(type)::type;
    if constexpr (LabelType<V>) return {&predictClassification<V>, &raiseOutputNotNumerical};
    else if constexpr (std::is_floating_point_v<V>) return {&raiseOutputNotNominal, &predictRegression<V>};
    else return {&raiseOutputNotNominal, &raiseOutputNotNumerical};
});

void predictDataFile(const fs::path& modelFolder, const fs::path& dataFile, const fs::path& outputFile, bool explain) {
    // The predictions never replace the data they are made from or a file of the model.
    refuseOverwrites({dataFile}, {outputFile});
    refuseOutputInside(outputFile, modelFolder);
    // An output that cannot be written is found before the model is loaded and the rows predicted.
    checkWritableTarget(outputFile);
    const tModelFiles model = readModelFiles(modelFolder);
    const tPredictorPair& pair = predictorPairs[model.outputType];
    const std::string mode = modelMode(model);
    tPredictor predictor = nullptr;
    if (mode == "classification") predictor = pair.classification;
    else if (mode == "regression") predictor = pair.regression;
    else koTerminal::exitProgram("Unknown learning mode:" + koTerminal::escapeControl(mode));

    // The input only points at model, the paths and the parameters. They stay alive because the
    // predictor returns before this function does.
    predictor({&modelFolder, model.metadata.get(), &model.summary, &dataFile, &outputFile, explain});
}

} // namespace koML
