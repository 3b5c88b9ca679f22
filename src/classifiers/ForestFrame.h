#pragma once

#include "classifiers/Classifier.h"
#include "core/ClassificationTree.h"
#include "core/LabeledDataSet.h"
#include "core/PartitionTree.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace koML {

// How one tree's rows are drawn from its copy of the training view: takes the copy over and
// returns the sample (the same object, refilled, or the copy itself). The rate is the forest's
// sampling proportion.
template <class T>
using tTreeSampler = std::unique_ptr<LabeledDataSet<T>> (*)(const float* rate, std::unique_ptr<LabeledDataSet<T>>&& view);

// What the forest-growing frame needs: the training view (only read), the tree grower (its grow is
// called from every thread of the arena at once), the number of trees, the sampling proportion
// handed to the sampler, and the sampler.
template <class T>
struct tForestGrowth {
    const LabeledDataSet<T>* data;
    const IPartitionTreeGrower<T>* treeGrower;
    std::uint64_t numberOfTrees;
    float samplingProportion;
    tTreeSampler<T> sample;
};

// The forest-growing frame: grows `numberOfTrees` trees in a task arena of concurrency N (N = 1:
// one after another on the calling thread), each on its own copy of the view, sampled, grown,
// converted to a compact tree of weight 1 and freed at once. The trees come back in the order in
// which they were finished. With V a progress bar of width 50 shows 0 before the first tree starts
// and k after the k-th converted tree. Nothing is locked on the growing path.
template <class T, unsigned N, bool V>
std::vector<tWeightedClassificationTree> growForestTrees(const tForestGrowth<T>& growth);

// The frame followed by the forest classifier: grows the trees, then builds the feature table of
// the view's input features and returns a ForestClassifier holding both. Zero trees end the program
// with a message before anything is grown (a forest classifier always holds a tree).
template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> growForestClassifier(const tForestGrowth<T>& growth);

#define TOVAN_FOREST_FRAME_EXTERN_NV(T, N, V)                                                               \
    extern template std::vector<tWeightedClassificationTree> growForestTrees<T, N, V>(const tForestGrowth<T>&); \
    extern template std::unique_ptr<Classifier<T>> growForestClassifier<T, N, V>(const tForestGrowth<T>&);
#define TOVAN_FOREST_FRAME_EXTERN(T)             \
    TOVAN_FOREST_FRAME_EXTERN_NV(T, 1u, false)  \
    TOVAN_FOREST_FRAME_EXTERN_NV(T, 16u, false) \
    TOVAN_FOREST_FRAME_EXTERN_NV(T, 16u, true)
TOVAN_FOREST_FRAME_EXTERN(bool)
TOVAN_FOREST_FRAME_EXTERN(unsigned char)
TOVAN_FOREST_FRAME_EXTERN(unsigned short)
TOVAN_FOREST_FRAME_EXTERN(unsigned int)
TOVAN_FOREST_FRAME_EXTERN(unsigned long long)
#undef TOVAN_FOREST_FRAME_EXTERN
#undef TOVAN_FOREST_FRAME_EXTERN_NV

} // namespace koML
