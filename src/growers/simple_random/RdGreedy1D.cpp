#include "growers/simple_random/RdGreedy1D.h"

#include "core/Instances.h"
#include "growers/common/GrowingFrame.h"
#include "growers/common/SplitScore.h"
#include "growers/simple_random/RandomSplitTables.h"
#include "growers/simple_random/RdOrdSplitter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>
#include <type_traits>

namespace koML {

namespace {

// Whether a random threshold can split the rows (see splittableByRandomSearch): some draw puts a
// row of positive weight on each side, the smallest such value on the first and the largest (or a
// NaN) on the second.
template <class T, class D>
bool thresholdCanSplit(const LabeledDataSet<T>& view, std::size_t featureIndex) {
    const Feature& feature = *view.data->inputs[featureIndex];
    // Bounds of another type end the program in the search itself.
    const tBounds* bounds = std::get_if<0>(&feature.attributeData().domain);
    if (bounds == nullptr || !std::holds_alternative<D>(bounds->min) || !std::holds_alternative<D>(bounds->max))
        return true;
    const std::vector<D>& values = feature.data.template values<D>();
    bool weighted = false;
    bool weightedNaN = false;
    D smallest{};
    D largest{};
    for (const tWeightedIndex& row : view.rows()) {
        if (!(row.weight > 0.0f)) continue;
        const D v = values[row.row];
        if (std::isnan(v)) {
            weightedNaN = true;
        } else if (!weighted) {
            smallest = largest = v;
            weighted = true;
        } else {
            if (v < smallest) smallest = v;
            if (v > largest) largest = v;
        }
    }
    if (!weighted) return false;
    return someDrawSplits(thresholdRange<T, D>(view, featureIndex),
                          smallest, weightedNaN ? std::numeric_limits<D>::infinity() : largest);
}

// Whether a random subset can split the rows (see splittableByRandomSearch).
template <class T, class D>
bool subsetCanSplit(const LabeledDataSet<T>& view, const Feature& feature) {
    const std::size_t valueCount = feature.attributeData().valueCount();
    const std::vector<D>& values = feature.data.template values<D>();
    bool seen = false;
    std::uint64_t first = 0;
    for (const tWeightedIndex& row : view.rows()) {
        if (!(row.weight > 0.0f)) continue;
        // Codes of the value count or more stay on the first side, as one code.
        const std::uint64_t code = std::min<std::uint64_t>(static_cast<std::uint64_t>(values[row.row]), valueCount);
        if (!seen) {
            first = code;
            seen = true;
        } else if (code != first && (code < valueCount || first < valueCount)) {
            return true;
        }
    }
    return false;
}

template <class T>
class tRandomGrowth : public tStatelessGrowth {
public:
    float entropy(const LabeledDataSet<T>& view) const {
        return nodeEntropyByReciprocal(view.classWeights(), view.classCount(), view.total());
    }
    std::vector<std::size_t> rowPositions(const LabeledDataSet<T>&, const ReservoirSampler&) const { return {}; }
    std::optional<tSplitCandidate> search(const LabeledDataSet<T>& view, std::size_t feature,
                                          const std::vector<std::size_t>&) const {
        return searchRandom(view, feature);
    }
    void enter(const tNodeState&) { checked = false; }
    // Another attempt one depth down, unless no attempt can split the node: no feature is drawn,
    // or no feature can offer a split whatever the draws (decided once per node).
    bool retry(const LabeledDataSet<T>& view, const std::vector<std::size_t>& features) {
        if (features.empty()) return false;
        if (!checked) {
            checked = true;
            splittable = false;
            for (std::size_t j = 0; j < view.data->inputs.size() && !splittable; ++j)
                splittable = splittableByRandomSearch(view, j);
        }
        return splittable;
    }

private:
    bool checked = false; // at the node being grown
    bool splittable = false;
};

} // namespace

template <class T>
bool splittableByRandomSearch(const LabeledDataSet<T>& view, std::size_t feature) {
    const Feature& input = *view.data->inputs[feature];
    const Attribute& attribute = input.attributeData();
    return visitDataType(attribute.dataType, [&](auto type) {
        using D = typename decltype(type)::type;
        if constexpr (std::is_void_v<D>) {
            return false;
        } else if (attribute.ordered) {
            if constexpr (std::is_floating_point_v<D>) return thresholdCanSplit<T, D>(view, feature);
            else return true; // its search ends the program
        } else {
            if constexpr (LabelType<D>) return subsetCanSplit<T, D>(view, input);
            else return false;
        }
    });
}

template <class T>
void RdGreedy1D<T>::growNode(tPartitionNode<T>& node, std::uint64_t depth) const {
    tRandomGrowth<T> growth;
    growFramed<T>(node, depth, {}, this->settings, this->sampler, growth);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(RdGreedy1D)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(splittableByRandomSearch)

} // namespace koML
