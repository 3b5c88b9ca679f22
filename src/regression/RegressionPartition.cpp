/*
 * Divides a node's rows between two new child leaves once the grower has chosen a split. It also
 * builds the table that picks the partition function by the feature's data type. partitionRows
 * reads the feature's stored values, sends each row to one of two new views that share the
 * parent's feature set, and makes those views the children of the new split.
 */
#include "regression/RegressionPartition.h"

#include "core/Attribute.h"
#include "core/Terminal.h"
#include "core/Instances.h"

#include <type_traits>
#include <vector>

namespace koML {

template <class R, class D>
std::unique_ptr<tRegressionPartitionSplit<R>> partitionRows(tRegressionPartitionInput<R> input) {
    const ValuedDataSet<R>& data = *input.data;
    const Feature& feature = *data.features->inputs[input.featureIndex];
    const std::vector<D>& values = feature.data.values<D>();

    auto first = std::make_unique<ValuedDataSet<R>>(data.features);
    auto second = std::make_unique<ValuedDataSet<R>>(data.features);
    if (feature.attributeData().ordered) {
        // The threshold must be held as D itself. The ordered splitter stores its threshold in the
        // feature's own floating type, so the two agree.
        const D threshold = std::get<D>(std::get<0>(input.condition));
        for (const tWeightedIndex& row : data.rows) {
            // Compared in the feature's own type; a NaN value is not below and goes second.
            if (static_cast<D>(values[row.row]) < threshold) first->addRow(row);
            else second->addRow(row);
        }
    } else {
        // The value set is reached through the condition's second alternative and is only read.
        const std::vector<bool>& set = *std::get<1>(input.condition);
        for (const tWeightedIndex& row : data.rows) {
            const auto code = static_cast<std::uint64_t>(values[row.row]);
            // Rows whose code is in the set go second, the side the splitter scored them on. With
            // a set of size 3, codes 3 and above go first.
            if (code < set.size() && set[code]) second->addRow(row);
            else first->addRow(row);
        }
    }
    return std::make_unique<tRegressionPartitionSplit<R>>(input.featureIndex, std::move(input.condition), input.score,
                                                          makeRegressionPartitionLeaf<R>(std::move(first)),
                                                          makeRegressionPartitionLeaf<R>(std::move(second)));
}

namespace {

template <class R>
std::unique_ptr<tRegressionPartitionSplit<R>> partitionVoid(tRegressionPartitionInput<R>) {
    koTerminal::exitProgram("Cannot split on feature of type void.");
}

} // namespace

template <class R>
const std::array<tRegressionPartition<R>, dataTypeCount>& regressionPartitionTable() {
    // Built once per R at compile time, with one entry for each data type id.
    static constexpr std::array<tRegressionPartition<R>, dataTypeCount> table =
        makeDataTypeTable([](auto type) -> tRegressionPartition<R> {
            using D = typename decltype(type)::type;
            // A void feature has no values to compare, so its entry ends the program instead of
            // splitting.
            if constexpr (std::is_void_v<D>) return &partitionVoid<R>;
            else return &partitionRows<R, D>;
        });
    return table;
}

TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(regressionPartitionTable)

} // namespace koML
