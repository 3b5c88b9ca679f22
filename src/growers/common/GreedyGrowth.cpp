/*
 * Grows greedy classification trees by handing tGreedyGrowth to growFramed, which calls it for
 * each node's entropy, row sample, per-feature search and stored score. The row sample's size
 * comes from rowSampleSize; the positions are drawn by the sampler and sorted. Each feature's
 * search goes through the greedy ordered or unordered table, picked by the attribute.
 * tGreedyGrowth hands no state to children and never retries.
 */
#include "growers/common/GreedyGrowth.h"

#include "core/Instances.h"
#include "growers/common/SplitScore.h"
#include "growers/common/SplitSearchDispatch.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

namespace koML {

std::uint64_t rowSampleSize(const float* classWeights, std::size_t classCount, float total) {
    // The smallest share among the classes present: a class absent from the node must not stop
    // a node of three or more classes from being split.
    float smallest = 0.0f;
    bool found = false;
    for (std::size_t c = 0; c < classCount; ++c) {
        if (classWeights[c] > 0.0f && (!found || classWeights[c] < smallest)) {
            smallest = classWeights[c];
            found = true;
        }
    }
    // No class of positive weight, including classCount 0, means no rows are sampled.
    if (!found) return 0;
    const float p = smallest / total;
    // The product peaks at p = 0.5: 768.32 × 0.5 = 384.16, ceiling 385. A share of 0.1 gives
    // 153.664 × 0.9 = 138.2976, so 139 rows.
    return clampToCount(std::ceil((p * 1536.64f) * (1.0f - p)));
}

namespace {

template <class T>
class tGreedyGrowth : public tStatelessGrowth {
public:
    explicit tGreedyGrowth(tStoredScore stored) : stored(stored) {}

    float entropy(const LabeledDataSet<T>& view) const {
        return entropyOfWeights(view.classWeights(), view.classCount(), view.total());
    }
    std::vector<std::size_t> rowPositions(const LabeledDataSet<T>& view, const ReservoirSampler& sampler) const {
        return sortedRowSample(view, sampler);
    }
    std::optional<tSplitCandidate> search(const LabeledDataSet<T>& view, std::size_t feature,
                                          const std::vector<std::size_t>& positions) const {
        return searchGreedy(view, feature, positions);
    }
    float storedScore(const LabeledDataSet<T>& view, float entropy, float candidateScore) const {
        // classOneShare ignores both entropy and candidate score and stores only class 1's weight
        // over the node total.
        return stored == tStoredScore::informationGain ? entropy - candidateScore : view.classWeight(1) / view.total();
    }

private:
    tStoredScore stored;
};

} // namespace

template <class T>
std::vector<std::size_t> sortedRowSample(const LabeledDataSet<T>& view, const ReservoirSampler& sampler) {
    std::vector<std::size_t> positions =
        sampler.sample(rowSampleSize(view.classWeights(), view.classCount(), view.total()), view.size());
    // Sorting makes the searches visit the node's rows in ascending list order.
    std::sort(positions.begin(), positions.end());
    return positions;
}

template <class T>
std::optional<tSplitCandidate> searchGreedy(const LabeledDataSet<T>& view, std::size_t feature,
                                            const std::vector<std::size_t>& positions) {
    const Attribute& attribute = view.data->inputs[feature]->attributeData();
    // searchOf picks the table by whether the attribute is ordered and indexes it by data type id.
    // The input only points at view, feature and positions, so they need to live just for this
    // call.
    return searchOf(attribute, tGreedySplitTables<T>::ordered, tGreedySplitTables<T>::unordered)(
        tSplitterInput<T>{&view, feature, &positions});
}

template <class T>
void growGreedyTree(tPartitionNode<T>& node, std::uint64_t depth, const tTreeSettings& settings,
                    const ReservoirSampler& sampler, tStoredScore stored) {
    tGreedyGrowth<T> growth(stored);
    // The empty braces are tStatelessGrowth's empty node state for the starting node.
    growFramed<T>(node, depth, {}, settings, sampler, growth);
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(growGreedyTree)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(sortedRowSample)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(searchGreedy)

} // namespace koML
