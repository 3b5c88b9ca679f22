#include "prediction/ClassificationPredictor.h"

#include "core/CsvCell.h"
#include "core/RunningStatistics.h"
#include "core/Terminal.h"
#include "prediction/Explanation.h"
#include "store/classification/JsonToClassifier.h"
#include "store/classification/ModelKinds.h"
#include "store/common/ModelFolder.h"
#include "core/Instances.h"

#include <cmath>
#include <iostream>
#include <numeric>
#include <optional>
#include <span>

namespace koML {

std::string classificationHeader(const rapidjson::Value& summary, const std::string& summaryFile,
                                 const tFeatureTable* explainedFeatures) {
    const rapidjson::Value& labels = json::arrayMember(summary, "output-labels", summaryFile);
    if (labels.Empty())
        koTerminal::exitProgram(koTerminal::escapeControl(summaryFile) + ": member \"output-labels\" holds no label.");
    std::string header;
    for (rapidjson::SizeType c = 0; c < labels.Size(); ++c) {
        if (c > 0) header.push_back(',');
        appendCsvCell(header, json::asString(labels[c], "output-labels", summaryFile));
    }
    if (explainedFeatures != nullptr) {
        for (const IAttribute* attribute : explainedFeatures->attributes) {
            const std::string& name = asAttribute(*attribute).name;
            header.push_back(',');
            appendCsvCell(header, "w_" + name);
            header.push_back(',');
            appendCsvCell(header, "r_" + name);
        }
    }
    return header;
}

namespace {

// The class cells of one row: each weight over the sum of all, in single precision (a row whose
// weights sum to 0 gets nan cells). Weights or a sum beyond the float range would print as inf
// or nan cells of a damaged model, so they end the run instead (the output file is not written).
void appendProbabilities(std::span<const float> distribution, const std::filesystem::path& modelFolder,
                         std::string& line) {
    float sum = 0.0f;
    for (std::size_t c = 0; c < distribution.size(); ++c) sum += distribution[c];
    // An infinite or NaN weight makes the sum infinite or NaN too.
    if (!std::isfinite(sum))
        koTerminal::exitProgram("The class weights of a row sum beyond the range of a float, so the model " +
                                koTerminal::escapeControl(modelFolder.string()) + " cannot predict it.");
    for (std::size_t c = 0; c < distribution.size(); ++c) {
        if (c > 0) line.push_back(',');
        appendFigure(line, distribution[c] / sum);
    }
}

void appendProbabilities(const tClassWeights& distribution, const std::filesystem::path& modelFolder,
                         std::string& line) {
    appendProbabilities(std::span<const float>(std::begin(distribution), distribution.size()), modelFolder, line);
}

// The lines of runs of rows from the compiled forest, or an empty step when the columns do not have
// the types its nodes compare.
tPredictionSteps::tRowsStep compiledRows(const tCompiledForest& compiled, const std::vector<const Feature*>& columns,
                                         const std::filesystem::path& modelFolder) {
    std::optional<std::vector<tCompiledColumn>> bound = compiled.bindColumns(columns);
    if (!bound) return nullptr;
    return [&compiled, &modelFolder, bound = std::move(*bound)](std::uint64_t first, std::uint64_t count,
                                                                std::string& text) {
        std::vector<std::uint64_t> rows(count);
        std::iota(rows.begin(), rows.end(), first);
        const std::size_t width = compiled.width();
        std::vector<float> weights(count * width);
        compiled.walk(bound, rows, weights.data());
        for (std::uint64_t i = 0; i < count; ++i) {
            appendProbabilities(std::span<const float>(weights.data() + i * width, width), modelFolder, text);
            text.push_back('\n');
        }
    };
}

// The weight cell and the region cell of every input feature.
void appendExplanation(const tFeatureTable& features, const tForestExplanation& explanation, std::string& line) {
    for (std::size_t k = 0; k < features.attributes.size(); ++k) {
        line.push_back(',');
        appendQuotedCell(line, formatFigure(explanation.weights[k]));
        line.push_back(',');
        const IDichotomy* region = explanation.regions[k].get();
        appendQuotedCell(line, region != nullptr ? region->toString(*features.attributes[k]) : std::string());
    }
}

} // namespace

template <class T>
void predictClassification(tPredictorInput input) {
    std::cout << "Loading classifier from : " << koTerminal::colourBlue << input.modelFolder->string()
              << koTerminal::colourReset << std::endl;
    // Without explanations no tree is needed: a forest is read straight into its compiled form.
    const std::unique_ptr<Classifier<T>> classifier =
        JsonToClassifier<T, 16u, true>().exec({input.modelFolder, input.metadata, input.summary, !input.explain});
    const tFeatureTable& features = *classifier->features;

    // Explanations follow the paths of weighted trees: only kinds that predict with such trees alone.
    const std::vector<tWeightedClassificationTree>* trees = nullptr;
    if (input.explain) {
        const tNamedClassifierKind<T>* kind = findClassifierKind(*classifier);
        if (kind != nullptr && kind->second.trees != nullptr) trees = kind->second.trees(*classifier);
        if (trees == nullptr)
            koTerminal::exitProgram(std::string("Prediction explanation is available only for standard classification forest"));
    }

    const std::string summaryFile = (*input.modelFolder / summaryFileName).string();
    tPredictionSteps steps{&features, classificationHeader(*input.summary, summaryFile, trees ? &features : nullptr),
                           nullptr};
    steps.row = [&](const tInstance& instance, std::string& line) {
        appendProbabilities(classifier->getDistribution(instance), *input.modelFolder, line);
        if (trees != nullptr) appendExplanation(features, explainInstance(features, instance, *trees), line);
    };
    if (trees == nullptr)
        if (const tCompiledForest* compiled = classifier->compiledForest())
            steps.rows = [compiled, &input](const std::vector<const Feature*>& columns) {
                return compiledRows(*compiled, columns, *input.modelFolder);
            };
    runPrediction(input, steps);
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(predictClassification)

} // namespace koML
