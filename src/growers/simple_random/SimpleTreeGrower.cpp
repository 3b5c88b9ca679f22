/*
 * Grows classification trees by plugging a greedy growth policy into the shared growing frame. The
 * node entropy comes from the class weights, and every row position is handed to the greedy split
 * search.
 */
#include "growers/simple_random/SimpleTreeGrower.h"

#include "core/Instances.h"
#include "growers/common/GreedyGrowth.h"
#include "growers/common/SplitScore.h"


namespace koML {

namespace {

template <class T>
struct tSimpleGrowth : tStatelessGrowth {
    float entropy(const LabeledDataSet<T>& view) const {
        return nodeEntropyByReciprocal(view.classWeights(), view.classCount(), view.total());
    }
    // The sampler is ignored: the search always gets every position 0 .. n-1, so no rows are
    // sampled away.
    std::vector<std::size_t> rowPositions(const LabeledDataSet<T>& view, const ReservoirSampler&) const {
        return allRowPositions(view.size());
    }
    std::optional<tSplitCandidate> search(const LabeledDataSet<T>& view, std::size_t feature,
                                          const std::vector<std::size_t>& positions) const {
        return searchGreedy(view, feature, positions);
    }
};

} // namespace

template <class T>
void SimpleTreeGrower<T>::growNode(tPartitionNode<T>& node, std::uint64_t depth) const {
    // A fresh policy is made for each call; it carries no fields between nodes.
    tSimpleGrowth<T> growth;
    growFramed<T>(node, depth, {}, this->settings, this->sampler, growth);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(SimpleTreeGrower)

} // namespace koML
