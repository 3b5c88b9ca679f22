#include "growers/simple_random/RandomSplitTables.h"

#include "growers/simple_random/RdOrdSplitter.h"
#include "growers/simple_random/RdUnordSplitter.h"
#include "core/Instances.h"

#include <type_traits>

namespace koML {

namespace {

template <class T>
std::optional<tSplitCandidate> noCandidate(const LabeledDataSet<T>&, std::size_t) {
    return std::nullopt;
}

template <class T, class D>
std::optional<tSplitCandidate> searchThreshold(const LabeledDataSet<T>& view, std::size_t feature) {
    return RdOrdSplitter<T, D>{}.findSplit(view, feature);
}

template <class T, class D>
std::optional<tSplitCandidate> searchSubset(const LabeledDataSet<T>& view, std::size_t feature) {
    return RdUnordSplitter<T, D>{}.findSplit(view, feature);
}

} // namespace

template <class T>
const tRandomSearchTable<T> tRandomSplitTables<T>::ordered = makeDataTypeTable([](auto type) -> tRandomSearchFn<T> {
    using D = typename decltype(type)::type;
    if constexpr (std::is_void_v<D>) return &noCandidate<T>;
    else return &searchThreshold<T, D>;
});

template <class T>
const tRandomSearchTable<T> tRandomSplitTables<T>::unordered = makeDataTypeTable([](auto type) -> tRandomSearchFn<T> {
    using D = typename decltype(type)::type;
    // The value codes of nominal attributes: bool and the unsigned types, as the label types.
    if constexpr (LabelType<D>) return &searchSubset<T, D>;
    else return &noCandidate<T>;
});

template <class T>
std::optional<tSplitCandidate> searchRandom(const LabeledDataSet<T>& view, std::size_t feature) {
    const Attribute& attribute = view.data->inputs[feature]->attributeData();
    const tRandomSearchTable<T>& table = attribute.ordered ? tRandomSplitTables<T>::ordered : tRandomSplitTables<T>::unordered;
    return table[attribute.dataType](view, feature);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(tRandomSplitTables)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(searchRandom)

} // namespace koML
