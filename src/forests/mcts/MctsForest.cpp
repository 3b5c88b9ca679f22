#include "forests/mcts/MctsForest.h"

#include "classifiers/ForestFrame.h"
#include "core/Instances.h"

namespace koML {

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> MctsForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    const tForestGrowth<T> growth{&data, &treeGrower, settings.numberOfTrees, settings.samplingProportion,
                                  &subsampleBelowOne<T>};
    return growForestClassifier<T, N, V>(growth);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(MctsForest)

} // namespace koML
