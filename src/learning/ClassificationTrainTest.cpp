/*
 * Runs one classification train-and-test. It checks that both output columns are nominal and that
 * the learner settings give the bounds they need, then wraps every training and testing row in
 * labelled data sets. It learns one classifier, scores it on the testing rows, and may print the
 * report and store the model. The learner settings are read only when the classifier is first
 * learnt, so a settings fault is reported at that point, inside the timed section when verbose.
 */
#include "learning/ClassificationTrainTest.h"

#include "core/Timer.h"
#include "learners/LearnClassifier.h"
#include "learners/RequiredBounds.h"
#include "learning/ClassificationLearnerOnce.h"
#include "learning/ClassificationEvaluation.h"
#include "learning/ClassificationReport.h"
#include "store/classification/ClassifierToJson.h"
#include "core/Instances.h"

#include <iostream>
#include <memory>
#include <type_traits>

namespace koML {

namespace {

template <class T>
std::unique_ptr<Classifier<T>> learnTrainingClassifier(const tTrainTestInput& input, const LabeledDataSet<T>& training,
                                                       bool verbose) {
    // The grower problem is made of the number of input columns and the number of training rows.
    // Labels count as binary only when T is bool.
    ClassificationLearnerOnce settings(*input.learnerSettings,
                                       {input.training->inputs.size(), input.training->output->data.rowCount()},
                                       std::is_same_v<T, bool>);
    if (!verbose) return learnClassifier<T, 16u, false>(settings.get(), training);
    std::unique_ptr<Classifier<T>> classifier;
    {
        Basics::Timer timer("growing classifier");
        classifier = learnClassifier<T, 16u, true>(settings.get(), training);
    }
    std::cout << "Computing performance on testing data instances..." << std::endl;
    return classifier;
}

void printTrainTestReport(const std::vector<std::string>& names, const tClassificationFigures& figures,
                          bool computeAuc) {
    printReportRule();
    // Without ROC-AUC the per-class lines are left out, so a single rule comes before the overall
    // figures.
    if (computeAuc) {
        printClassLines(names, figures, true);
        printReportRule();
    }
    printOverallLines(figures, computeAuc);
    std::cout << std::endl;
}

} // namespace

template <class T>
tLearningResult trainTestClassification(const tTrainTestInput& input, bool computeAuc, bool verbose) {
    requireNominalOutput(*input.training);
    requireNominalOutput(*input.testing);
    refuseAbsentBounds(*input.learnerSettings, *input.training);
    LabeledDataSet<T> training(input.training);
    addEveryRow(training);
    const std::unique_ptr<Classifier<T>> classifier = learnTrainingClassifier(input, training, verbose);
    LabeledDataSet<T> testing(input.testing);
    addEveryRow(testing);
    const tClassificationFigures figures = evaluateClassifier(*classifier, testing, computeAuc);
    if (verbose) {
        const IAttribute& label = *input.testing->output->attribute;
        printTrainTestReport(classNames<T>(label, testing.classCount()), figures, computeAuc);
    }
    if (input.modelFolder) {
        // The model is saved after evaluation and the report, using the training output's
        // attribute and the metadata file path.
        ClassifierToJson<T, 16u, true>().exec(tClassifierToJsonInput<T>{
            classifier.get(), input.training->output->attribute, input.metadataFile, &*input.modelFolder});
    }
    // ROC-AUC is given as 0 when it was not computed, so an uncomputed figure is not passed on.
    return tClassificationEvaluation{computeAuc ? figures.rocAuc : 0.0f, figures.accuracy};
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(trainTestClassification)

} // namespace koML
