#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/ForestSettings.h"
#include "core/Instances.h"
#include "core/TreeSettings.h"
#include "forests/swarm/PsoTreeGrower.h"

#include <memory>

namespace koML {

// The particle-swarm forest ("PsoForest"): grows "number-of-trees" box trees with its own
// PsoTreeGrower (the tree settings' "type" is never looked at), each on its own copy of the
// training view thinned by a random subsample when the sampling proportion is below 1, all in one
// task arena of concurrency N; V shows a progress bar over the trees. Every tree has weight 1, and
// the trees, in the order they were finished, make a HighForestClassifier, which has no
// model-folder form. The out-of-bag proportion is stored and never read. The grower is not
// changed by getClassifier, so calls are independent.
template <class T, unsigned N, bool V>
class PsoForest : public IClassifierGrower<T> {
public:
    PsoForest(tForestSettings forest, tTreeSettings tree) : settings(forest), treeGrower(tree) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;

    tForestSettings settings;
    PsoTreeGrower<T> treeGrower;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(PsoForest)

} // namespace koML
