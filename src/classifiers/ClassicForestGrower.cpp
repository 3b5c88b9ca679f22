/*
 * Defines how the classic forest grows its classifier, and instantiates the grower for each label
 * type in three run modes.
 */
#include "classifiers/ClassicForestGrower.h"

#include "classifiers/ForestFrame.h"

namespace koML {

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> ClassicForestGrower<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    // The growth holds pointers to the data and to the tree grower; both outlive it, since it is
    // used only within the call below.
    const tForestGrowth<T> growth{&data, this->treeGrower.get(), this->settings.numberOfTrees,
                                  this->settings.samplingProportion, &classBalancedSubsample<T>};
    return growForestClassifier<T, N, V>(growth);
}

// Each label type gets three run modes: N = 1 without a progress bar, and N = 16 both without and
// with one.
#define TOVAN_CLASSIC_FOREST_INSTANCE(T)             \
    template class ClassicForestGrower<T, 1u, false>;  \
    template class ClassicForestGrower<T, 16u, false>; \
    template class ClassicForestGrower<T, 16u, true>;
TOVAN_CLASSIC_FOREST_INSTANCE(bool)
TOVAN_CLASSIC_FOREST_INSTANCE(unsigned char)
TOVAN_CLASSIC_FOREST_INSTANCE(unsigned short)
TOVAN_CLASSIC_FOREST_INSTANCE(unsigned int)
TOVAN_CLASSIC_FOREST_INSTANCE(unsigned long long)

} // namespace koML
