#pragma once

#include "core/LearningInputs.h"
#include "core/LearningResult.h"

namespace koML {

// Learns a classifier on every training row, evaluates it on every testing row (accuracy and,
// with computeAuc, the one-vs-rest ROC-AUCs and their mean), prints the report when verbose and
// writes the model when the input names a model folder. T is the label type of the output column.
template <class T>
tLearningResult trainTestClassification(const tTrainTestInput& input, bool computeAuc, bool verbose);

extern template tLearningResult trainTestClassification<bool>(const tTrainTestInput&, bool, bool);
extern template tLearningResult trainTestClassification<unsigned char>(const tTrainTestInput&, bool, bool);
extern template tLearningResult trainTestClassification<unsigned short>(const tTrainTestInput&, bool, bool);
extern template tLearningResult trainTestClassification<unsigned int>(const tTrainTestInput&, bool, bool);
extern template tLearningResult trainTestClassification<unsigned long long>(const tTrainTestInput&, bool, bool);

} // namespace koML
