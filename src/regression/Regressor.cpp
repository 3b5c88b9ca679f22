/*
 * Builds the compiled form of a regression forest and implements prediction for the forest and
 * single-tree regressors. compileRegressionForest hands each tree to compilePointerTree, passing
 * member pointers for the children and the condition plus a leaf callback that stores one (value,
 * score) entry. If any tree fails to compile, the whole result is nullptr. ForestRegressor
 * predicts through its pointer trees whenever it holds them, and through the compiled form only
 * when it was created from a compiled forest alone.
 */
#include "regression/Regressor.h"

#include "core/Instances.h"
#include "trees/CompiledForestMaking.h"

#include <limits>

namespace koML {

template <class R>
std::unique_ptr<tCompiledRegressionForest<R>> compileRegressionForest(const tFeatureTable& features,
                                                                      const std::vector<tWeightedRegressionTree<R>>& trees) {
    // With no trees there is no compiled form at all, rather than an empty one.
    if (trees.empty()) return nullptr;
    auto addLeaf = [](tCompiledTreeBuilderOf<tValueAndScore<R>>& builder, const tRegressionLeaf<R>& leaf) {
        const tValueAndScore<R> entry{leaf.predictedValue, leaf.confidenceScore};
        // Each leaf becomes a span of exactly one entry. The span points at a local, so it is
        // valid only during this addLeaf call.
        return builder.addLeaf(std::span<const tValueAndScore<R>>(&entry, 1));
    };
    std::optional<std::vector<tCompiledRegressionTree<R>>> compiled =
        compileEachTree<tValueAndScore<R>>(trees, [&](const tWeightedRegressionTree<R>& tree) {
            return compilePointerTree<tValueAndScore<R>>(features, 1, tree.root.get(), tree.weight,
                                                         &tRegressionSplit<R>::left, &tRegressionSplit<R>::right,
                                                         &tRegressionSplit<R>::condition, addLeaf);
        });
    // An empty optional means some tree could not be compiled, and the pointer trees then serve
    // alone.
    if (!compiled) return nullptr;
    return std::make_unique<tCompiledRegressionForest<R>>(std::move(*compiled));
}

template <class R>
ForestRegressor<R>::ForestRegressor(std::unique_ptr<tFeatureTable> featureTable,
                                    std::vector<tWeightedRegressionTree<R>> trees)
    : Regressor<R>(std::move(featureTable)), forest(std::move(trees)),
      compiled(compileRegressionForest(this->featureTable(), forest)) {}

template <class R>
ForestRegressor<R>::ForestRegressor(std::unique_ptr<const tCompiledRegressionForest<R>> compiled,
                                    std::unique_ptr<tFeatureTable> featureTable)
    : Regressor<R>(std::move(featureTable)), compiled(std::move(compiled)) {}

template <class R>
std::unique_ptr<ForestRegressor<R>> ForestRegressor<R>::fromCompiled(
    std::unique_ptr<tFeatureTable> featureTable, std::unique_ptr<const tCompiledRegressionForest<R>> compiled) {
    // The constructor is private, so new is called here directly; std::make_unique could not reach
    // it.
    return std::unique_ptr<ForestRegressor>(new ForestRegressor(std::move(compiled), std::move(featureTable)));
}

template <class R>
std::pair<R, float> ForestRegressor<R>::predict(const std::vector<DataValue>& instance) const {
    if (forest.empty()) {
        // A forest loaded for prediction alone holds only its compiled form.
        if (compiled) {
            const tValueAndScore<R> prediction = compiled->walkValues(instance);
            return {prediction.value, prediction.score};
        }
        // Without trees or a compiled form, both results are NaN.
        return {std::numeric_limits<R>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    }
    const IAttribute* const* attributes = this->featureTable().attributes.data();
    R valueSum = R(0);
    float confidenceSum = 0.0f;
    // Tree weights are not read, so every tree counts equally. For example, leaves 2.0 and 4.0
    // with scores 0.5 and 1.5 give (3.0, 1.0). Each root must be non-null.
    for (const tWeightedRegressionTree<R>& tree : forest) {
        const tRegressionLeaf<R>& leaf = findRegressionLeaf(*tree.root, attributes, instance);
        valueSum += leaf.predictedValue;
        confidenceSum += leaf.confidenceScore;
    }
    return {valueSum / static_cast<R>(forest.size()), confidenceSum / static_cast<float>(forest.size())};
}

template <class R>
std::pair<R, float> TreeRegressor<R>::predict(const std::vector<DataValue>& instance) const {
    // Calling this after takeRoot dereferences a null root.
    const tRegressionLeaf<R>& leaf = findRegressionLeaf(*root, this->featureTable().attributes.data(), instance);
    return {leaf.predictedValue, leaf.confidenceScore};
}

TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE(Regressor)
TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE(ForestRegressor)
TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE(TreeRegressor)
TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(compileRegressionForest)

} // namespace koML
