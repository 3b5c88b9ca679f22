#pragma once

#include "classifiers/ClassifierGrower.h"
#include "trees/ClassificationTree.h"
#include "core/Instances.h"

namespace koML {

// The calibrated forest: every tree is grown on one part of a random division of the training rows
// and its leaves' class weights are then taken from the other part. Per tree, each row goes to the
// calibration part when a uniform draw is below the out-of-bag proportion, else to the growing
// part; the tree is grown on a class-balanced subsample of the growing part (rate: the sampling
// proportion), its leaves are emptied, and every calibration row adds its weight at its class in
// the leaf it reaches. `numberOfTrees` trees of weight 1 are grown in a task arena of concurrency
// N; V changes nothing (no progress bar). An out-of-bag proportion of 0 or below (or NaN), which
// would leave every leaf empty, is refused with a message before anything grows.
template <class T, unsigned N, bool V>
class CalibratedFG : public ClassificationForestGrower<T> {
public:
    CalibratedFG(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : ClassificationForestGrower<T>(settings, std::move(treeGrower)) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;

    // One calibrated tree of weight 1 from the training view (only read), with the sampling
    // proportion of the run.
    tWeightedClassificationTree growCalibratedTree(const LabeledDataSet<T>& data, float samplingProportion) const;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(CalibratedFG)

} // namespace koML
