/*
 * Keeps the regression view's weighted target statistics up to date row by row, and checks each
 * regression target as learn reads it.
 */
#include "regression/ValuedDataSet.h"
#include "core/Instances.h"

#include <cmath>
#include <utility>

namespace koML {

template <class R>
ValuedDataSet<R>::ValuedDataSet(const tInputOutputFeatures* features)
    : features(features), targets(&features->output->data.values<R>()) {}

template <class R>
void ValuedDataSet<R>::addRow(std::uint64_t row, float weight) {
    const float x = static_cast<float>((*targets)[row]);
    totalWeight = totalWeight + weight;
    // d is taken against the old mean and m2 against the new one. For targets 2 then 4, each of
    // weight 1: W=1, d=2, mean=2, m2=0; then W=2, d=2, mean=3, m2=0+(4-3)*2=2, a sample variance
    // of 2.
    const float d = weight * (x - mean);
    // A view whose first rows weigh 0 has nothing to average yet (and d is 0 as well).
    if (totalWeight != 0.0f) mean = mean + d / totalWeight;
    m2 = m2 + static_cast<double>(x - mean) * static_cast<double>(d);
    rows.push_back(tWeightedIndex{row, weight});
}

template <class R>
std::vector<tWeightedIndex> ValuedDataSet<R>::takeRows() {
    // A moved-from vector is valid but unspecified, so rows is reset to empty explicitly along
    // with the statistics.
    std::vector<tWeightedIndex> taken = std::move(rows);
    rows = {};
    totalWeight = 0.0f;
    mean = 0.0f;
    m2 = 0.0;
    return taken;
}

const char* regressionTargetRefusal(const DataValue& value) {
    double target = 0.0;
    // Any other alternative keeps the target 0 and passes here.
    if (const float* f = std::get_if<float>(&value)) target = *f;
    else if (const double* d = std::get_if<double>(&value)) target = *d;
    // NaN fails the comparison too.
    if (std::fabs(target) <= largestRegressionTarget) return nullptr;
    return "Regression targets must be finite and of magnitude at most 1e19";
}

TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE(ValuedDataSet)

} // namespace koML
