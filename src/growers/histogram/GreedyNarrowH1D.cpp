#include "growers/histogram/GreedyNarrowH1D.h"

#include "core/Terminal.h"
#include "growers/common/GreedyGrowth.h"
#include "growers/common/SplitScore.h"
#include "growers/common/SplitSearchDispatch.h"
#include "growers/histogram/OrderedSplitterH1D.h"
#include "core/Instances.h"

#include <string>
#include <utility>

namespace koML {

namespace {

// The histogram searches of ordered attributes (OrderedSplitterH1D searches "f32" and "f64" only);
// nominal attributes are searched by the greedy value-set search.
template <class T>
struct tHistogramSearches {
    using Fn = std::optional<tSplitCandidate> (*)(tHistogramSearchInput<T>);
    template <class D>
    static std::optional<tSplitCandidate> ordered(tHistogramSearchInput<T> input) {
        return OrderedSplitterH1D<T, D>{}.findSplit(input);
    }
    static std::optional<tSplitCandidate> none(tHistogramSearchInput<T>) { return std::nullopt; }
};

template <class T>
const tSearchTable<tHistogramSearches<T>> orderedHistogramTable = orderedSearchTable<tHistogramSearches<T>>();

// The bounds of the node being grown, kept in one vector for the whole tree: a node's state names
// the one record its split changes, and an undo log brings the vector back to the parent's bounds
// before the next node's change is made, so a split copies nothing.
template <class T>
class tHistogramGrowth : public tStatelessGrowth {
public:
    // The change a node makes to its parent's bounds, and the length of the undo log at the parent.
    struct tNodeState {
        std::size_t logLength = 0;
        bool narrows = false;
        std::size_t feature = 0;
        bool upper = false; // true: the upper bound becomes `threshold`; false: the lower bound
        DataValue threshold;
    };

    explicit tHistogramGrowth(std::vector<tFeatureBounds> bounds) : bounds(std::move(bounds)) {}

    void enter(const tNodeState& state) {
        while (undo.size() > state.logLength) {
            const tUndo& last = undo.back();
            (last.upper ? bounds[last.feature].upper : bounds[last.feature].lower) = last.previous;
            undo.pop_back();
        }
        if (!state.narrows) return;
        DataValue& bound = state.upper ? bounds[state.feature].upper : bounds[state.feature].lower;
        undo.push_back({state.feature, state.upper, bound});
        bound = state.threshold;
    }
    float entropy(const LabeledDataSet<T>& view) const {
        return nodeEntropyByReciprocal(view.classWeights(), view.classCount(), view.total());
    }
    std::vector<std::size_t> rowPositions(const LabeledDataSet<T>& view, const ReservoirSampler& sampler) const {
        return sortedRowSample(view, sampler);
    }
    std::optional<tSplitCandidate> search(const LabeledDataSet<T>& view, std::size_t feature,
                                          const std::vector<std::size_t>& positions) const {
        const Attribute& attribute = view.data->inputs[feature]->attributeData();
        if (!attribute.ordered) return searchGreedy(view, feature, positions);
        return orderedHistogramTable<T>[attribute.dataType](
            tHistogramSearchInput<T>{&view, feature, &positions, &bounds});
    }
    std::pair<tNodeState, tNodeState> childStates(const tNodeState&, const tPartitionSplit<T>& split) const {
        const DataValue* threshold = std::get_if<0>(&split.condition);
        if (!threshold || !bounds[split.featureIndex].interval) {
            tNodeState unchanged;
            unchanged.logLength = undo.size();
            return {unchanged, unchanged};
        }
        return {tNodeState{undo.size(), true, split.featureIndex, true, *threshold},
                tNodeState{undo.size(), true, split.featureIndex, false, *threshold}};
    }

private:
    struct tUndo {
        std::size_t feature;
        bool upper;
        DataValue previous;
    };
    std::vector<tFeatureBounds> bounds;
    std::vector<tUndo> undo;
};

} // namespace

std::vector<tFeatureBounds> rootFeatureBounds(const tInputOutputFeatures& features) {
    std::vector<tFeatureBounds> bounds(features.inputs.size());
    for (std::size_t j = 0; j < features.inputs.size(); ++j) {
        const Attribute& attribute = features.inputs[j]->attributeData();
        const tBounds* domain = std::get_if<0>(&attribute.domain);
        if (attribute.ordered && domain) bounds[j] = {true, domain->min, domain->max};
    }
    return bounds;
}

template <class T>
void GreedyNarrowH1D<T>::growNode(tPartitionNode<T>& node, std::uint64_t depth) const {
    growNode(node, depth, rootFeatureBounds(*std::get<2>(node)->data));
}

template <class T>
void GreedyNarrowH1D<T>::growNode(tPartitionNode<T>& node, std::uint64_t depth,
                                  std::vector<tFeatureBounds> bounds) const {
    tHistogramGrowth<T> growth(std::move(bounds));
    growFramed<T>(node, depth, {}, this->settings, this->sampler, growth);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(GreedyNarrowH1D)

} // namespace koML
