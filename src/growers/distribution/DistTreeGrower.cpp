#include "growers/distribution/DistTreeGrower.h"

#include "core/Instances.h"
#include "growers/distribution/DistSplitters.h"
#include "growers/common/SplitScore.h"

#include <type_traits>

namespace koML {

namespace {

template <class T>
std::optional<tSplitCandidate> noSplit(tSplitSearchInput<T>) {
    return std::nullopt;
}

template <class T, class D>
std::optional<tSplitCandidate> findOrderedSplit(tSplitSearchInput<T> input) {
    return DistOrderedSplitter1D<T, D>{}.findSplit(input);
}

template <class T, class D>
std::optional<tSplitCandidate> findNominalSplit(tSplitSearchInput<T> input) {
    return DistUnorderedSplitter1D<T, D>{}.findSplit(input);
}

template <class T>
struct tDistGrowth : tStatelessGrowth {
    float entropy(const LabeledDataSet<T>& view) const {
        return entropyOfWeightsByReciprocal(view.classWeights(), view.classCount(), view.total());
    }
    std::vector<std::size_t> rowPositions(const LabeledDataSet<T>& view, const ReservoirSampler&) const {
        return allRowPositions(view.size());
    }
    std::optional<tSplitCandidate> search(const LabeledDataSet<T>& view, std::size_t feature,
                                          const std::vector<std::size_t>& positions) const {
        const Attribute& attribute = view.data->inputs[feature]->attributeData();
        const tSplitSearchTable<T>& table =
            attribute.ordered ? DistTreeGrower<T>::orderedSplitTable : DistTreeGrower<T>::nominalSplitTable;
        return table[attribute.dataType](tSplitSearchInput<T>{&view, feature, &positions});
    }
};

} // namespace

template <class T>
const tSplitSearchTable<T> DistTreeGrower<T>::orderedSplitTable = makeDataTypeTable([](auto type) -> tSplitSearchFn<T> {
    using D = typename decltype(type)::type;
    if constexpr (std::is_void_v<D>) return &noSplit<T>;
    else return &findOrderedSplit<T, D>;
});

template <class T>
const tSplitSearchTable<T> DistTreeGrower<T>::nominalSplitTable = makeDataTypeTable([](auto type) -> tSplitSearchFn<T> {
    using D = typename decltype(type)::type;
    // The value codes of nominal attributes: bool and the unsigned types, as the label types.
    if constexpr (LabelType<D>) return &findNominalSplit<T, D>;
    else return &noSplit<T>;
});

template <class T>
void DistTreeGrower<T>::growNode(tPartitionNode<T>& node, std::uint64_t depth) const {
    tDistGrowth<T> growth;
    growFramed<T>(node, depth, {}, this->settings, this->sampler, growth);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(DistTreeGrower)

} // namespace koML
