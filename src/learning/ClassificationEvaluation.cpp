/*
 * Scores a classifier on a view. Each row is classified once into class weights; labels derived
 * from those weights give the per-class accuracy counts, and the same weights feed a one-vs-rest
 * ROC-AUC per class. A compiled forest that can bind the view's columns is walked in blocks
 * instead of being called once per row. The file also supplies class display names, a builder for
 * a view over all rows, and the nominal-output check that cross-validation runs first.
 */
#include "learning/ClassificationEvaluation.h"

#include "core/Parallel.h"
#include "core/RunningStatistics.h"
#include "core/Terminal.h"
#include "learning/AccuracyEvaluator.h"
#include "learning/BoolEvaluator.h"
#include "learning/RocAuc.h"

#include <cmath>
#include <limits>

namespace koML {

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// The class weights of every row of the view, in row-list order. Each row is classified once and
// its weights serve the accuracy counts and every ROC-AUC pass: a classifier's label is the
// prediction rule applied to its class weights, so nothing differs from classifying it anew.
template <class T>
std::vector<tClassWeights> rowDistributions(const Classifier<T>& classifier, const LabeledDataSet<T>& view) {
    // A compiled forest walks the view's columns in blocks of rows, with the same sums.
    if (const tCompiledForest* compiled = classifier.compiledForest()) {
        // bindColumns can return nothing; the per-row path below then takes over.
        if (const auto columns = compiled->bindColumns(view.data->inputs)) {
            std::vector<std::uint64_t> rows;
            rows.reserve(view.rows().size());
            // The row numbers the walk reads, in row-list order, so result i belongs to row-list
            // entry i.
            for (const tWeightedIndex& index : view.rows()) rows.push_back(index.row);
            // weights is flat, with width floats per row: row i starts at i * width. With width 3,
            // entry 2 starts at index 6.
            const std::vector<float> weights = compiled->walkInParallel(*columns, rows);
            const std::size_t width = compiled->width();
            std::vector<tClassWeights> distributions(rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) distributions[i] = tClassWeights(weights.data() + i * width, width);
            return distributions;
        }
    }
    auto perRow = Basics::makeLambda([&](tWeightedIndex index) {
        return classifier.getDistribution(readInstance(view.data->inputs, index.row));
    });
    // Fallback: one getDistribution call per row in Batch<16u>, giving one result per row in
    // row-list order.
    return Basics::Batch<16u, decltype(perRow)&>(perRow).exec(view.rows());
}

template <class T>
std::vector<T> predictedLabels(const std::vector<tClassWeights>& distributions) {
    std::vector<T> labels(distributions.size());
    // .first is the label predictFromDistribution derives from the weights.
    for (std::size_t i = 0; i < distributions.size(); ++i) labels[i] = predictFromDistribution<T>(distributions[i]).first;
    return labels;
}

template <class T>
float rocAucOf(const LabeledDataSet<T>& view, const std::vector<tClassWeights>& distributions,
               std::size_t positiveClass) {
    // The positive label is the label value of class code positiveClass; each class takes its own
    // evaluation pass and ROC-AUC pass.
    return BoolEvaluationsToRocAuc<16u>().exec(evaluateDistributions(view, distributions, labelOfClass<T>(positiveClass)));
}

// Fills the class ROC-AUCs and their mean over the classes where it is defined.
template <class T>
void computeRocAucs(const LabeledDataSet<T>& view, const std::vector<tClassWeights>& distributions,
                    tClassificationFigures& figures) {
    const std::size_t classes = view.classCount();
    // Everything is reset to NaN first, so every early return leaves all classes undefined.
    figures.classRocAuc.assign(classes, notANumber);
    figures.rocAuc = notANumber;
    if (classes < 2) return; // nothing to tell apart
    if (classes == 2) {
        // One pass with class 1 as positive fills both entries and the overall figure.
        const float rocAuc = rocAucOf(view, distributions, 1);
        figures.classRocAuc.assign(classes, rocAuc);
        figures.rocAuc = rocAuc;
        return;
    }
    tRunningStatistics defined;
    for (std::size_t c = 0; c < classes; ++c) {
        figures.classRocAuc[c] = rocAucOf(view, distributions, c);
        // Undefined classes stay out of the mean: AUCs 0.8, NaN and 0.6 give 0.7.
        if (!std::isnan(figures.classRocAuc[c])) defined.add(figures.classRocAuc[c]);
    }
    // When no class is defined, rocAuc keeps the NaN set above.
    if (defined.count > 0) figures.rocAuc = static_cast<float>(defined.mean);
}

} // namespace

void requireNominalOutput(const tInputOutputFeatures& features) {
    if (!features.output->attributeData().isNominal()) {
        koTerminal::exitProgram(std::string("Output feature type must be nominal."));
    }
}

template <class T>
tClassificationFigures evaluateClassifier(const Classifier<T>& classifier, const LabeledDataSet<T>& view,
                                          bool computeAuc) {
    tClassificationFigures figures;
    // Checked before the class count is read from the output attribute.
    requireNominalOutput(*view.data);
    const std::vector<tClassWeights> distributions = rowDistributions(classifier, view);
    const std::vector<tClassAccuracy> counts = countPredictedAccuracy(view, predictedLabels<T>(distributions));
    std::uint64_t correct = 0;
    std::uint64_t total = 0;
    for (const tClassAccuracy& count : counts) {
        figures.correct.push_back(count.correct.load());
        figures.wrong.push_back(count.wrong.load());
        correct += figures.correct.back();
        total += figures.correct.back() + figures.wrong.back();
    }
    // Computed in double; with no rows, 0/0 yields NaN.
    figures.accuracy = static_cast<float>(static_cast<double>(correct) / static_cast<double>(total));
    if (computeAuc) computeRocAucs(view, distributions, figures);
    return figures;
}

template <class T>
std::vector<std::string> classNames(const IAttribute& labelAttribute, std::size_t classCount) {
    std::vector<std::string> names;
    names.reserve(classCount);
    for (std::size_t c = 0; c < classCount; ++c) {
        // labelOfClass<T>(c) turns the class code into a label value, which the attribute renders
        // as text.
        names.push_back(koTerminal::escapeControl(labelAttribute.toString(DataValue(labelOfClass<T>(c)))));
    }
    return names;
}

template <class T>
void addEveryRow(LabeledDataSet<T>& view) {
    const std::uint64_t rows = view.data->output->data.rowCount();
    // Reserves room for every row, then adds each one in data order with weight 1.
    view.reserve(rows);
    for (std::uint64_t row = 0; row < rows; ++row) view.addRow(row, 1.0f);
}

// Instantiations for the five label types.
#define TOVAN_CLASSIFICATION_EVALUATION(T)                                                                      \
    template tClassificationFigures evaluateClassifier<T>(const Classifier<T>&, const LabeledDataSet<T>&, bool); \
    template std::vector<std::string> classNames<T>(const IAttribute&, std::size_t);                             \
    template void addEveryRow<T>(LabeledDataSet<T>&);
TOVAN_CLASSIFICATION_EVALUATION(bool)
TOVAN_CLASSIFICATION_EVALUATION(unsigned char)
TOVAN_CLASSIFICATION_EVALUATION(unsigned short)
TOVAN_CLASSIFICATION_EVALUATION(unsigned int)
TOVAN_CLASSIFICATION_EVALUATION(unsigned long long)
#undef TOVAN_CLASSIFICATION_EVALUATION

} // namespace koML
