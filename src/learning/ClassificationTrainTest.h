#pragma once

#include "core/LearningInputs.h"
#include "core/LearningResult.h"
#include "core/Instances.h"

namespace koML {

// Learns a classifier on every training row, evaluates it on every testing row (accuracy and,
// with computeAuc, the one-vs-rest ROC-AUCs and their mean), prints the report when verbose and
// writes the model when the input names a model folder. T is the label type of the output column.
template <class T>
tLearningResult trainTestClassification(const tTrainTestInput& input, bool computeAuc, bool verbose);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(trainTestClassification)

} // namespace koML
