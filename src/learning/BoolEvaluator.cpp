#include "learning/BoolEvaluator.h"

#include "core/Parallel.h"

#include <cmath>
#include <cstdint>

namespace koML {

namespace {

float positiveShare(const tClassWeights& distribution, std::uint64_t positive) {
    const std::size_t classes = distribution.size();
    if (positive >= classes) return 0.0f;
    float sum = 0.0f;
    for (std::size_t c = 0; c < classes; ++c) sum += distribution[c];
    // No evidence either way (weights that sum to nothing, or are not numbers): every class is
    // equally likely.
    const float uniform = 1.0f / static_cast<float>(classes);
    if (!(sum > 0.0f)) return uniform;
    const float share = distribution[positive] / sum;
    return std::isfinite(share) ? share : uniform;
}

} // namespace

template <class T, unsigned N>
std::vector<tBoolEvaluation> BoolEvaluator<T, N>::exec(tBoolEvaluatorInput<T> input) const {
    const auto positive = static_cast<std::uint64_t>(input.positiveLabel);
    auto perRow = Basics::makeLambda([&input, positive](tWeightedIndex index) {
        const tClassWeights distribution =
            input.classifier->getDistribution(readInstance(input.data->data->inputs, index.row));
        return tBoolEvaluation{input.data->label(index.row) == input.positiveLabel,
                               positiveShare(distribution, positive)};
    });
    return Basics::Batch<N, decltype(perRow)&>(perRow).exec(input.data->rows());
}

#define TOVAN_BOOL_EVALUATOR_INSTANCES(T) \
    template class BoolEvaluator<T, 16u>; \
    template class BoolEvaluator<T, 1u>;
TOVAN_BOOL_EVALUATOR_INSTANCES(bool)
TOVAN_BOOL_EVALUATOR_INSTANCES(unsigned char)
TOVAN_BOOL_EVALUATOR_INSTANCES(unsigned short)
TOVAN_BOOL_EVALUATOR_INSTANCES(unsigned int)
TOVAN_BOOL_EVALUATOR_INSTANCES(unsigned long long)
#undef TOVAN_BOOL_EVALUATOR_INSTANCES

} // namespace koML
