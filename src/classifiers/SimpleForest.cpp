/*
 * Grows a SimpleForest by handing growForestClassifier the data, tree grower, tree count and
 * sampling proportion, with subsampleBelowOne as the row sampler.
 */
#include "classifiers/SimpleForest.h"

#include "classifiers/ForestFrame.h"
#include "core/Instances.h"

namespace koML {

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> SimpleForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    const tForestGrowth<T> growth{&data, this->treeGrower.get(), this->settings.numberOfTrees,
                                  this->settings.samplingProportion, &subsampleBelowOne<T>};
    return growForestClassifier<T, N, V>(growth);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(SimpleForest)

} // namespace koML
