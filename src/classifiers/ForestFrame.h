#pragma once

#include "classifiers/Classifier.h"
#include "classifiers/ClassifierGrower.h"
#include "core/Instances.h"
#include "trees/ClassificationTree.h"
#include "core/LabeledDataSet.h"
#include "trees/PartitionTree.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace koML {

struct tTreeCount; // core/ForestTreeLoop.h

// How one tree's rows are drawn from its copy of the training view: takes the copy over and
// returns the sample (the same object, refilled, or the copy itself). The rate is the forest's
// sampling proportion.
template <class T>
using tTreeSampler = std::unique_ptr<LabeledDataSet<T>> (*)(const float* rate, std::unique_ptr<LabeledDataSet<T>>&& view);

// The sampler of the simple forests: below 1 a plain random subsample (randomSubsample); at 1,
// above, or NaN the whole copy, without a draw.
template <class T>
std::unique_ptr<LabeledDataSet<T>> subsampleBelowOne(const float* rate, std::unique_ptr<LabeledDataSet<T>>&& view) {
    if (*rate < 1.0f) return randomSubsample<T>(rate, std::move(view));
    return std::move(view);
}

// Ends the program with a message when a forest is asked for no tree (a forest classifier always
// holds a tree); forest growers call it before any work.
void requireTrees(std::uint64_t numberOfTrees);

// What the forest-growing frame needs: the training view (only read), the tree grower (its grow is
// called from every thread of the arena at once), the number of trees, the sampling proportion
// handed to the sampler, the sampler, and optionally a count kept across runs (then the frame's
// own progress bar is not made).
template <class T>
struct tForestGrowth {
    const LabeledDataSet<T>* data;
    const IPartitionTreeGrower<T>* treeGrower;
    std::uint64_t numberOfTrees;
    float samplingProportion;
    tTreeSampler<T> sample;
    tTreeCount* count = nullptr;
};

// The forest-growing frame: grows `numberOfTrees` trees in a task arena of concurrency N (N = 1:
// one after another on the calling thread), each on its own copy of the view, sampled, grown,
// converted to the record the forest keeps and freed at once. The records come back in the order
// in which they were finished. With V (and no count of the caller's) a progress bar of width 50
// shows 0 before the first tree starts and k after the k-th converted tree. Nothing is locked on
// the growing path. An exception of a tree reaches the caller once the running trees have ended.
// growForestTrees keeps compact classification trees of weight 1; forests that keep their trees in
// another form run the same frame with their own conversion (growForestRecords, ForestFrameImpl.h).
template <class T, unsigned N, bool V>
std::vector<tWeightedClassificationTree> growForestTrees(const tForestGrowth<T>& growth);

// The frame followed by the forest classifier: grows the trees, then builds the feature table of
// the view's input features and returns a ForestClassifier holding both. Zero trees end the program
// with a message before anything is grown (a forest classifier always holds a tree).
template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> growForestClassifier(const tForestGrowth<T>& growth);

// The forest grower on the frame: every tree of weight 1 on its own sample of its copy of the view,
// drawn by the sampler with the forest's sampling proportion, in a task arena of concurrency N; V
// shows a progress bar. The out-of-bag proportion is not used. The forest types that differ only by
// how a tree's rows are drawn derive from it and hand it their sampler; they stay types of their own,
// which the grower factory and the tests name.
template <class T, unsigned N, bool V>
class SampledForestGrower : public ClassificationForestGrower<T> {
public:
    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;

    const tTreeSampler<T> sample;

protected:
    SampledForestGrower(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower,
                        tTreeSampler<T> sample)
        : ClassificationForestGrower<T>(settings, std::move(treeGrower)), sample(sample) {}
};

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(growForestTrees)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(growForestClassifier)
TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(SampledForestGrower)

} // namespace koML
