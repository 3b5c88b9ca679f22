#include "regression/Regressor.h"

#include <limits>

namespace koML {

template <class R>
std::pair<R, float> ForestRegressor<R>::predict(const std::vector<DataValue>& instance) const {
    if (forest.empty()) return {std::numeric_limits<R>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    const IAttribute* const* attributes = this->featureTable().attributes.data();
    R valueSum = R(0);
    float confidenceSum = 0.0f;
    for (const tWeightedRegressionTree<R>& tree : forest) {
        const tRegressionLeaf<R>& leaf = findRegressionLeaf(*tree.root, attributes, instance);
        valueSum += leaf.predictedValue;
        confidenceSum += leaf.confidenceScore;
    }
    return {valueSum / static_cast<R>(forest.size()), confidenceSum / static_cast<float>(forest.size())};
}

template <class R>
std::pair<R, float> TreeRegressor<R>::predict(const std::vector<DataValue>& instance) const {
    const tRegressionLeaf<R>& leaf = findRegressionLeaf(*root, this->featureTable().attributes.data(), instance);
    return {leaf.predictedValue, leaf.confidenceScore};
}

template class Regressor<float>;
template class Regressor<double>;
template class ForestRegressor<float>;
template class ForestRegressor<double>;
template class TreeRegressor<float>;
template class TreeRegressor<double>;

} // namespace koML
