#include "learning/ClassificationEvaluation.h"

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

template <class T>
float rocAucOf(const Classifier<T>& classifier, const LabeledDataSet<T>& view, std::size_t positiveClass) {
    std::vector<tBoolEvaluation> evaluations =
        BoolEvaluator<T, 16u>().exec(tBoolEvaluatorInput<T>{&classifier, &view, labelOfClass<T>(positiveClass)});
    return BoolEvaluationsToRocAuc<16u>().exec(std::move(evaluations));
}

// Fills the class ROC-AUCs and their mean over the classes where it is defined.
template <class T>
void computeRocAucs(const Classifier<T>& classifier, const LabeledDataSet<T>& view,
                    tClassificationFigures& figures) {
    const std::size_t classes = view.classCount();
    figures.classRocAuc.assign(classes, notANumber);
    figures.rocAuc = notANumber;
    if (classes < 2) return; // nothing to tell apart
    if (classes == 2) {
        const float rocAuc = rocAucOf(classifier, view, 1);
        figures.classRocAuc.assign(classes, rocAuc);
        figures.rocAuc = rocAuc;
        return;
    }
    tRunningStatistics defined;
    for (std::size_t c = 0; c < classes; ++c) {
        figures.classRocAuc[c] = rocAucOf(classifier, view, c);
        if (!std::isnan(figures.classRocAuc[c])) defined.add(figures.classRocAuc[c]);
    }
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
    const std::vector<tClassAccuracy> counts =
        AccuracyEvaluator<T, 16u>().exec(tAccuracyEvaluatorInput<T>{&classifier, &view});
    std::uint64_t correct = 0;
    std::uint64_t total = 0;
    for (const tClassAccuracy& count : counts) {
        figures.correct.push_back(count.correct.load());
        figures.wrong.push_back(count.wrong.load());
        correct += figures.correct.back();
        total += figures.correct.back() + figures.wrong.back();
    }
    figures.accuracy = static_cast<float>(static_cast<double>(correct) / static_cast<double>(total));
    if (computeAuc) computeRocAucs(classifier, view, figures);
    return figures;
}

template <class T>
std::vector<std::string> classNames(const IAttribute& labelAttribute, std::size_t classCount) {
    std::vector<std::string> names;
    names.reserve(classCount);
    for (std::size_t c = 0; c < classCount; ++c) {
        names.push_back(koTerminal::escapeControl(labelAttribute.toString(DataValue(labelOfClass<T>(c)))));
    }
    return names;
}

template <class T>
void addEveryRow(LabeledDataSet<T>& view) {
    const std::uint64_t rows = view.data->output->data.rowCount();
    view.reserve(rows);
    for (std::uint64_t row = 0; row < rows; ++row) view.addRow(row, 1.0f);
}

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
