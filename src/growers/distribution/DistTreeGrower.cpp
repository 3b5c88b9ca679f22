/*
 * Connects the distribution-normalised searches to the shared growing frame. tDistSearches
 * supplies, per data type, the ordered, nominal and empty search entry points, and the two static
 * tables are built from them once for each label type. tDistGrowth gives the frame three things:
 * the node entropy, the rows to search and the search of one feature. growNode builds a stateless
 * growth object and hands the node to growFramed.
 */
#include "growers/distribution/DistTreeGrower.h"

#include "core/Instances.h"
#include "growers/distribution/DistSplitters.h"
#include "growers/common/SplitScore.h"
#include "growers/common/SplitSearchDispatch.h"

namespace koML {

namespace {

// The distribution searches: thresholds of ordered attributes, value sets of nominal ones.
template <class T>
struct tDistSearches {
    using Fn = tSplitSearchFn<T>;
    template <class D>
    static std::optional<tSplitCandidate> ordered(tSplitSearchInput<T> input) {
        return DistOrderedSplitter1D<T, D>{}.findSplit(input);
    }
    template <class D>
    static std::optional<tSplitCandidate> unordered(tSplitSearchInput<T> input) {
        return DistUnorderedSplitter1D<T, D>{}.findSplit(input);
    }
    static std::optional<tSplitCandidate> none(tSplitSearchInput<T>) { return std::nullopt; }
};

template <class T>
struct tDistGrowth : tStatelessGrowth {
    float entropy(const LabeledDataSet<T>& view) const {
        return entropyOfWeightsByReciprocal(view.classWeights(), view.classCount(), view.total());
    }
    // The sampler is ignored, so every row of the node is searched rather than a sample as in the
    // greedy growth.
    std::vector<std::size_t> rowPositions(const LabeledDataSet<T>& view, const ReservoirSampler&) const {
        return allRowPositions(view.size());
    }
    std::optional<tSplitCandidate> search(const LabeledDataSet<T>& view, std::size_t feature,
                                          const std::vector<std::size_t>& positions) const {
        const Attribute& attribute = view.data->inputs[feature]->attributeData();
        // searchOf picks a search from one of the two tables according to the attribute, and the
        // result is called at once with this feature and the positions.
        return searchOf(attribute, DistTreeGrower<T>::orderedSplitTable, DistTreeGrower<T>::nominalSplitTable)(
            tSplitSearchInput<T>{&view, feature, &positions});
    }
};

} // namespace

// Each table is filled once per label type from the entries of tDistSearches.
template <class T>
const tSplitSearchTable<T> DistTreeGrower<T>::orderedSplitTable = orderedSearchTable<tDistSearches<T>>();

template <class T>
const tSplitSearchTable<T> DistTreeGrower<T>::nominalSplitTable = unorderedSearchTable<tDistSearches<T>>();

template <class T>
void DistTreeGrower<T>::growNode(tPartitionNode<T>& node, std::uint64_t depth) const {
    tDistGrowth<T> growth;
    growFramed<T>(node, depth, {}, this->settings, this->sampler, growth);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(DistTreeGrower)

} // namespace koML
