#include "forests/mcts/MctsForest.h"

#include "classifiers/ForestFrame.h"

namespace koML {

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> MctsForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    const tForestGrowth<T> growth{&data, &treeGrower, settings.numberOfTrees, settings.samplingProportion,
                                  &subsampleBelowOne<T>};
    return growForestClassifier<T, N, V>(growth);
}

#define TOVAN_MCTS_FOREST_INSTANCE(T, N, V) template class MctsForest<T, N, V>;
TOVAN_EACH_LABEL_TYPE_AND_RUN_MODE(TOVAN_MCTS_FOREST_INSTANCE)
#undef TOVAN_MCTS_FOREST_INSTANCE

} // namespace koML
