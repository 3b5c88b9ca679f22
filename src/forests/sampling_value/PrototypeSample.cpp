/*
 * Subsamples a view's rows at a keep rate while thinning the classes other than the rarest. Every
 * surviving row of the rarest class is kept. Any other row is kept only when a test against two
 * randomly drawn, already kept rows accepts it, using the summed per-feature attribute distance.
 * Input values are read once into a flat table, so the distance needs no further feature reads.
 */
#include "forests/sampling_value/Samplers.h"

#include "core/Random.h"
#include "core/Instances.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace koML {

std::size_t prototypePosition(float u, std::size_t n) {
    if (n <= 1) return 0;
    const float position = u * static_cast<float>(n - 1);
    return std::min(static_cast<std::size_t>(position), n - 1);
}

template <class T>
std::unique_ptr<LabeledDataSet<T>> prototypeSample(const float* rate, std::unique_ptr<LabeledDataSet<T>>&& view) {
    const std::optional<tRarestClass> rarestOfView = rarestClass(*view);
    if (!rarestOfView || !(rarestOfView->share > 0.0f)) return std::move(view);
    const std::size_t rarest = rarestOfView->label;

    // Every incoming row's input values, read once: F values per row, rows in list order.
    const std::vector<const Feature*>& inputs = view->data->inputs;
    const std::size_t featureCount = inputs.size();
    // The view is emptied here, and kept rows are added back with their own weights.
    const std::vector<tWeightedIndex> incoming = view->takeRows();
    std::vector<DataValue> values(incoming.size() * featureCount);
    for (std::size_t i = 0; i < incoming.size(); ++i)
        for (std::size_t k = 0; k < featureCount; ++k) values[i * featureCount + k] = inputs[k]->get(incoming[i].row);
    auto distance = [&](std::size_t a, std::size_t b) {
        float sum = 0.0f;
        for (std::size_t k = 0; k < featureCount; ++k)
            sum += inputs[k]->attribute->distance(values[a * featureCount + k], values[b * featureCount + k]);
        return sum;
    };
    auto classOf = [&](std::size_t i) { return static_cast<std::size_t>(view->label(incoming[i].row)); };

    const float keep = *rate;
    std::vector<std::size_t> accepted; // positions in `incoming`
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        if (randomFloat() > keep) continue;
        const std::size_t label = classOf(i);
        // The first surviving row is always accepted, so the two draws below always have a row to
        // pick.
        bool accept = accepted.empty() || label == rarest;
        if (!accept) {
            const float u1 = randomFloat();
            const float u2 = randomFloat();
            const std::size_t r1 = accepted[prototypePosition(u1, accepted.size())];
            const std::size_t r2 = accepted[prototypePosition(u2, accepted.size())];
            const float d1 = distance(i, r1);
            const float d2 = distance(i, r2);
            const float d12 = distance(r1, r2);
            // The row is kept when the two drawn rows are nearer each other than either is to it,
            // or when a drawn row of another class lies farther from the other drawn row than from
            // it.
            accept = (d12 < d1 && d12 < d2) || (classOf(r1) != label && d12 > d1) ||
                     (classOf(r2) != label && d12 > d2);
        }
        if (!accept) continue;
        accepted.push_back(i);
        view->addRow(incoming[i]);
    }
    return std::move(view);
}

template <class T>
std::unique_ptr<LabeledDataSet<T>> prototypeSampleBelowOne(const float* rate,
                                                           std::unique_ptr<LabeledDataSet<T>>&& view) {
    if (*rate < 1.0f) return prototypeSample<T>(rate, std::move(view));
    return std::move(view);
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(prototypeSample)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(prototypeSampleBelowOne)

} // namespace koML
