#include "growers/common/PartitionRows.h"

#include "growers/common/SplitScratch.h"

#include "core/Terminal.h"
#include "core/Instances.h"

#include <exception>
#include <new>
#include <string>
#include <type_traits>
#include <variant>

namespace koML {

namespace {

// Marks, per row of the view, the rows that go to the second child; returns how many do.
template <class T, class D>
std::size_t markByThreshold(const LabeledDataSet<T>& view, const std::vector<D>& values, D threshold,
                            std::vector<unsigned char>& sides) {
    std::size_t secondCount = 0;
    const std::vector<tWeightedIndex>& rows = view.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Not below the threshold: equal values and NaN (value or threshold) go to the second child.
        const bool second = !(values[rows[i].row] < threshold);
        sides[i] = second;
        secondCount += second;
    }
    return secondCount;
}

template <class T, class D>
std::size_t markBySet(const LabeledDataSet<T>& view, const std::vector<D>& values, const std::vector<bool>& set,
                      std::vector<unsigned char>& sides) {
    std::size_t secondCount = 0;
    const std::vector<tWeightedIndex>& rows = view.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint64_t code = static_cast<std::uint64_t>(values[rows[i].row]);
        // A code beyond the set (not made by the data readers) is in no set.
        const bool second = code < set.size() && set[code];
        sides[i] = second;
        secondCount += second;
    }
    return secondCount;
}

template <class T, class D>
std::unique_ptr<tPartitionSplit<T>> partitionView(tPartitionInput<T> input) {
    const LabeledDataSet<T>& view = *input.data;
    const Feature& feature = *view.data->inputs[input.featureIndex];
    const std::vector<D>& values = feature.data.template values<D>();

    std::vector<unsigned char>& sides = threadSplitScratch().sides;
    sides.resize(view.size());
    std::size_t secondCount = 0;
    // Numerical attributes are always ordered; only codes of nominal attributes meet a value set.
    if (std::is_floating_point_v<D> || feature.attributeData().ordered) {
        secondCount = markByThreshold(view, values, std::get<D>(std::get<0>(input.condition)), sides);
    } else {
        const tValueSet& set = std::get<1>(input.condition);
        if (!set) std::terminate(); // a condition without a value set
        if constexpr (std::is_integral_v<D>) secondCount = markBySet(view, values, *set, sides);
    }

    auto first = std::make_unique<LabeledDataSet<T>>(view.data, view.classCount());
    auto second = std::make_unique<LabeledDataSet<T>>(view.data, view.classCount());
    first->reserve(view.size() - secondCount);
    second->reserve(secondCount);
    view.splitRows(sides.data(), secondCount, *first, *second);

    std::unique_ptr<tPartitionNode<T>> secondLeaf = makePartitionLeaf(std::move(second));
    std::unique_ptr<tPartitionNode<T>> firstLeaf = makePartitionLeaf(std::move(first));
    return std::make_unique<tPartitionSplit<T>>(input.featureIndex, std::move(input.condition), input.score,
                                                std::move(firstLeaf), std::move(secondLeaf));
}

} // namespace

template <class T, class D>
std::unique_ptr<tPartitionSplit<T>> partitionRows(tPartitionInput<T> input) noexcept {
    // An exception leaving this function ends the process through the terminate handler, which
    // cannot tell then what went wrong: running out of memory is named here instead.
    try {
        return partitionView<T, D>(std::move(input));
    } catch (const std::bad_alloc&) {
        koTerminal::exitProgram(std::string("Out of memory."));
    }
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_AND_VALUE_TYPE(partitionRows)

} // namespace koML
