/*
 * Subsamples a view's rows at the keep rate `*rate` and gives every kept row a weight set only by
 * its class, inversely to that class's weight in the view.
 */
#include "forests/sampling_value/Samplers.h"

#include "core/Random.h"
#include "core/Instances.h"

#include <optional>
#include <vector>

namespace koML {

template <class T>
std::unique_ptr<LabeledDataSet<T>> classWeightedSubsample(const float* rate, std::unique_ptr<LabeledDataSet<T>>&& view) {
    const std::optional<tRarestClass> rarest = rarestClass(*view);
    if (!rarest || !(rarest->share > 0.0f)) return std::move(view);
    const std::size_t classes = view->classCount();
    const float total = view->total();

    const std::size_t valueCount = view->data->output->attributeData().valueCount();
    // A class of weight w_c out of total W gives each of its kept rows W / (K x w_c): with W 100,
    // K 2 and w_c 20, each kept row weighs 2.5.
    const float scale = static_cast<float>(valueCount) * (1.0f / total);
    std::vector<float> rowWeights(classes);
    for (std::size_t c = 0; c < classes; ++c) rowWeights[c] = 1.0f / (view->classWeight(c) * scale);

    const float keep = *rate;
    const std::vector<tWeightedIndex> incoming = view->takeRows();
    for (const tWeightedIndex& row : incoming) {
        const auto label = static_cast<std::size_t>(view->label(row.row));
        const float u = randomFloat();
        if (!(u >= keep)) view->addRow(row.row, rowWeights[label]);
    }
    return std::move(view);
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(classWeightedSubsample)

} // namespace koML
