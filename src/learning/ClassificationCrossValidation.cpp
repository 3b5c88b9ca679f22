/*
 * Runs repeated k-fold cross-validation of a classifier. First it checks the input, the output
 * type and the attribute bounds. Then each run reshuffles one shared row list and cuts it into
 * parts; for each part a classifier learns from the rest and is evaluated on that part. Fold
 * accuracies and ROC-AUCs go into running statistics, whose means are returned. One
 * ClassificationLearnerOnce is built before the loops and reused for every fold and for the
 * optional classifier over all rows.
 */
#include "learning/ClassificationCrossValidation.h"

#include "core/RunningStatistics.h"
#include "core/Terminal.h"
#include "core/Timer.h"
#include "learners/LearnClassifier.h"
#include "learners/RequiredBounds.h"
#include "learning/ClassificationLearnerOnce.h"
#include "learning/ClassificationEvaluation.h"
#include "learning/ClassificationReport.h"
#include "learning/CrossValidationFolds.h"
#include "store/classification/ClassifierToJson.h"

#include <iomanip>
#include <iostream>
#include <limits>
#include <type_traits>

namespace koML {

namespace {

// Per-fold table: the class lines between two rules, then the overall lines.
void printFoldReport(const std::vector<std::string>& names, const tClassificationFigures& figures, bool computeAuc) {
    printReportRule();
    printClassLines(names, figures, computeAuc);
    printReportRule();
    printOverallLines(figures, computeAuc);
}

void printFinalReport(const tRunningStatistics& accuracy, const tRunningStatistics& rocAuc, bool computeAuc) {
    std::cout << std::endl << "────────── Cross-validation results ──────────" << std::endl;
    std::cout << std::right << std::setw(20) << "Average accuracy: ";
    printMeanAndHalfWidth(std::cout, accuracy);
    std::cout << std::endl;
    if (computeAuc) {
        std::cout << "Average (M)ROC-AUC: ";
        printMeanAndHalfWidth(std::cout, rocAuc);
        std::cout << std::endl;
    }
}

// Learns once more on every row with the same settings object the folds used, then writes that
// classifier to the model folder.
template <class T>
void saveOverallClassifier(const tCrossValidationInput& input, ClassificationLearnerOnce& settings, bool verbose) {
    std::cout << std::endl;
    // A fresh view over all rows in data order, each of weight 1, independent of the shuffled fold
    // list.
    LabeledDataSet<T> everyRow(input.features);
    addEveryRow(everyRow);
    std::unique_ptr<Classifier<T>> classifier;
    if (verbose) {
        std::cout << "Building and saving an overall classifier..." << std::endl;
        classifier = learnClassifier<T, 16u, true>(settings.get(), everyRow);
    } else {
        classifier = learnClassifier<T, 16u, false>(settings.get(), everyRow);
    }
    // &*input.modelFolder dereferences the optional folder; the only caller reaches this when it
    // is set.
    ClassifierToJson<T, 16u, true>().exec(tClassifierToJsonInput<T>{
        classifier.get(), input.features->output->attribute, input.metadataFile, &*input.modelFolder});
}

// The mean of a statistic in single precision, NaN when it holds no value.
float meanOf(const tRunningStatistics& statistics) {
    // With no values the mean has nothing behind it, so NaN marks the empty statistic.
    return statistics.count > 0 ? static_cast<float>(statistics.mean) : std::numeric_limits<float>::quiet_NaN();
}

} // namespace

template <class T>
std::unique_ptr<Classifier<T>> crossValidationRunClassification(bool verbose, std::uint64_t run,
                                                                std::uint64_t partition,
                                                                ClassificationLearnerOnce& settings,
                                                                const LabeledDataSet<T>& training) {
    // Quiet path: no fold header, no timer, and the learner's non-verbose variant.
    if (!verbose) return learnClassifier<T, 16u, false>(settings.get(), training);
    printFoldHeader(run, partition);
    // The timer lives until the function returns, so its scope covers the learning call.
    Basics::Timer timer("growing classifier");
    return learnClassifier<T, 16u, true>(settings.get(), training);
}

template <class T>
tLearningResult crossValidateClassification(const tCrossValidationInput& input, bool computeAuc, bool verbose) {
    // Every refusal happens here, before any learning, so a bad setup ends the program before time
    // is spent on folds.
    checkCrossValidationInput(input);
    requireNominalOutput(*input.features);
    refuseAbsentBounds(*input.learnerSettings, *input.features);
    const std::uint64_t rowCount = input.features->output->data.rowCount();
    // One index list of weight-1 rows, shuffled in place by every run; folds are cut by position
    // in this list, not by row number.
    std::vector<tWeightedIndex> rows = unitWeightRows(rowCount);
    tRunningStatistics accuracy;
    tRunningStatistics rocAuc;
    std::vector<std::string> names;
    // Built once from the settings, the input count and the row count; the last argument tells
    // whether the labels are bool.
    ClassificationLearnerOnce settings(*input.learnerSettings,
                                       {input.features->inputs.size(), input.features->output->data.rowCount()},
                                       std::is_same_v<T, bool>);
    if (verbose) {
        const Feature& output = *input.features->output;
        // Class names are only needed for the printed tables.
        names = classNames<T>(*output.attribute, output.attributeData().valueCount());
    }

    for (std::uint64_t run = 0; run < input.numberOfRuns; ++run) {
        shuffleRows(rows); // each run reshuffles the order the previous one left
        // The cut positions depend only on rowCount and the partition count, so every run uses the
        // same positions over a newly shuffled order.
        const std::vector<tBatch> parts = splitIntoBatches(rowCount, input.numberOfPartitions);
        for (std::uint64_t partition = 0; partition < parts.size(); ++partition) {
            LabeledDataSet<T> training(input.features);
            LabeledDataSet<T> holdOut(input.features);
            splitFold(rows, parts[partition], training, holdOut);
            const std::unique_ptr<Classifier<T>> classifier =
                crossValidationRunClassification(verbose, run, partition, settings, training);
            if (verbose) std::cout << "Computing performance on hold-out data instances..." << std::endl;
            // An empty hold-out gives NaN accuracy (0/0), which is added like any other value
            // below.
            const tClassificationFigures figures = evaluateClassifier(*classifier, holdOut, computeAuc);
            if (verbose) printFoldReport(names, figures, computeAuc);
            accuracy.add(figures.accuracy);
            // Every fold counts, one whose (M)ROC-AUC is not defined (no class of its hold-out rows
            // told apart from another) too: the average is then not a number.
            if (computeAuc) rocAuc.add(figures.rocAuc);
        }
    }
    if (verbose) printFinalReport(accuracy, rocAuc, computeAuc);
    // Runs only after all folds, reusing the same settings object.
    if (input.modelFolder) saveOverallClassifier<T>(input, settings, verbose);
    // With ROC-AUC off the first figure is 0, not the NaN an empty statistic would give.
    return tClassificationEvaluation{computeAuc ? meanOf(rocAuc) : 0.0f, meanOf(accuracy)};
}

// Instantiations of both functions for the five label types.
#define TOVAN_CROSS_VALIDATION(T)                                                                            \
    template tLearningResult crossValidateClassification<T>(const tCrossValidationInput&, bool, bool);      \
    template std::unique_ptr<Classifier<T>> crossValidationRunClassification<T>(                            \
        bool, std::uint64_t, std::uint64_t, ClassificationLearnerOnce&, const LabeledDataSet<T>&);
TOVAN_CROSS_VALIDATION(bool)
TOVAN_CROSS_VALIDATION(unsigned char)
TOVAN_CROSS_VALIDATION(unsigned short)
TOVAN_CROSS_VALIDATION(unsigned int)
TOVAN_CROSS_VALIDATION(unsigned long long)
#undef TOVAN_CROSS_VALIDATION

} // namespace koML
