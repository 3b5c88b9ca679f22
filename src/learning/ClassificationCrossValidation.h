#pragma once

#include "classifiers/Classifier.h"
#include "core/LabeledDataSet.h"
#include "core/LearningInputs.h"
#include "core/LearningResult.h"
#include "learning/ClassificationLearnerOnce.h"
#include "core/Instances.h"

#include <cstdint>
#include <memory>

namespace koML {

// Repeated k-fold cross-validation: every run shuffles the rows and cuts them into
// numberOfPartitions contiguous parts; each part is held out once while a classifier learns from
// the others. Returns the mean fold accuracy and the mean fold (M)ROC-AUC; prints a table per fold
// and the averages with their 95% half-widths when verbose; with a model folder, learns one more
// classifier on every row and writes it. Settings that cannot give a sound run are refused first.
template <class T>
tLearningResult crossValidateClassification(const tCrossValidationInput& input, bool computeAuc, bool verbose);

// The classifier of one fold (run r, hold-out partition p, both counted from 0). Verbose: the fold
// header and the learning inside a "growing classifier" timer.
template <class T>
std::unique_ptr<Classifier<T>> crossValidationRunClassification(bool verbose, std::uint64_t run,
                                                                std::uint64_t partition,
                                                                ClassificationLearnerOnce& settings,
                                                                const LabeledDataSet<T>& training);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(crossValidateClassification)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(crossValidationRunClassification)

} // namespace koML
