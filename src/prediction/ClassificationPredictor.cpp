#include "prediction/ClassificationPredictor.h"

#include "core/CsvCell.h"
#include "core/RunningStatistics.h"
#include "core/Terminal.h"
#include "prediction/Explanation.h"
#include "store/classification/JsonToClassifier.h"
#include "store/classification/ModelKinds.h"
#include "store/common/ModelFolder.h"

#include <iostream>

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
// weights sum to 0 gets nan cells).
void appendProbabilities(const tClassWeights& distribution, std::string& line) {
    float sum = 0.0f;
    for (std::size_t c = 0; c < distribution.size(); ++c) sum += distribution[c];
    for (std::size_t c = 0; c < distribution.size(); ++c) {
        if (c > 0) line.push_back(',');
        line += formatFigure(distribution[c] / sum);
    }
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
    const std::unique_ptr<Classifier<T>> classifier =
        JsonToClassifier<T, 16u, true>().exec({input.modelFolder, input.metadata, input.summary});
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
        appendProbabilities(classifier->getDistribution(instance), line);
        if (trees != nullptr) appendExplanation(features, explainInstance(features, instance, *trees), line);
    };
    runPrediction(input, steps);
}

template void predictClassification<bool>(tPredictorInput);
template void predictClassification<unsigned char>(tPredictorInput);
template void predictClassification<unsigned short>(tPredictorInput);
template void predictClassification<unsigned int>(tPredictorInput);
template void predictClassification<unsigned long long>(tPredictorInput);

} // namespace koML
