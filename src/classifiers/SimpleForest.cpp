#include "classifiers/SimpleForest.h"

#include "classifiers/ForestFrame.h"

namespace koML {

namespace {
// Below 1 a plain random subsample; at 1, above, or NaN the whole copy, without a draw.
template <class T>
std::unique_ptr<LabeledDataSet<T>> subsampleBelowOne(const float* rate, std::unique_ptr<LabeledDataSet<T>>&& view) {
    if (*rate < 1.0f) return randomSubsample<T>(rate, std::move(view));
    return std::move(view);
}
} // namespace

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> SimpleForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    const tForestGrowth<T> growth{&data, this->treeGrower.get(), this->settings.numberOfTrees,
                                  this->settings.samplingProportion, &subsampleBelowOne<T>};
    return growForestClassifier<T, N, V>(growth);
}

#define TOVAN_SIMPLE_FOREST_INSTANCE(T)       \
    template class SimpleForest<T, 1u, false>;  \
    template class SimpleForest<T, 16u, false>; \
    template class SimpleForest<T, 16u, true>;
TOVAN_SIMPLE_FOREST_INSTANCE(bool)
TOVAN_SIMPLE_FOREST_INSTANCE(unsigned char)
TOVAN_SIMPLE_FOREST_INSTANCE(unsigned short)
TOVAN_SIMPLE_FOREST_INSTANCE(unsigned int)
TOVAN_SIMPLE_FOREST_INSTANCE(unsigned long long)

} // namespace koML
