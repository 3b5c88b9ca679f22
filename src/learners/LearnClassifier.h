#pragma once

#include "classifiers/Classifier.h"
#include "core/GrowerSettings.h"
#include "core/Instances.h"
#include "core/LabeledDataSet.h"
#include "learners/LearnerSettings.h"

#include <memory>

namespace koML {

// The single entry into classification learning. For bool labels the configured forest is grown
// directly; for the other label types the settings' reduction strategy chooses one multi-class
// forest, one-vs-rest or one-vs-one. N is the task-arena concurrency of the growing (1 or 16), V
// verbose output (progress bars and, for the reductions, one line per sub-problem). The view is
// only read. A classifier whose tree weights cannot predict ends the program with the forest type
// and the text of Classifier::judgeWeightsForPrediction before anything evaluates or saves it.
template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnClassifier(const tClassificationLearner& settings, const LabeledDataSet<T>& data);

// Learning without reduction: builds the grower from the grower settings, grows one classifier on
// the view and destroys the grower (its tree grower included).
template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnPlainClassifier(const tGrowerSettings& settings, const LabeledDataSet<T>& data);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(learnClassifier)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(learnPlainClassifier)

} // namespace koML
