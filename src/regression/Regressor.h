#pragma once

#include "trees/CompiledForest.h"
#include "core/DataValue.h"
#include "core/FeatureTable.h"
#include "regression/RegressionTree.h"
#include "core/Instances.h"

#include <memory>
#include <utility>
#include <vector>

namespace koML {

// A trained regression model: one instance (one value per model feature, in the feature table's
// order) in, the predicted value and a confidence score out. predict changes nothing and may be
// called from many threads at once.
template <class R>
class IRegressor {
public:
    virtual ~IRegressor() = default;
    virtual std::pair<R, float> predict(const std::vector<DataValue>& instance) const = 0;
};

// The base of every regressor: owns the model's feature table (names and attributes of the input
// features in the order the learner saw them; the attributes belong to the run's metadata).
template <class R>
class Regressor : public IRegressor<R> {
public:
    explicit Regressor(std::unique_ptr<tFeatureTable> featureTable) : table(std::move(featureTable)) {}
    ~Regressor() override { deleteFeatureTable(table); }
    Regressor(const Regressor&) = delete;
    Regressor& operator=(const Regressor&) = delete;

    const tFeatureTable& featureTable() const { return *table; }

    // The compiled form, for regressors that predict as a forest of regression trees and have one
    // (predictions over the typed columns of blocks of rows, the same as predict's); nullptr
    // otherwise.
    virtual const tCompiledRegressionForest<R>* compiledForest() const { return nullptr; }

private:
    std::unique_ptr<tFeatureTable> table;
};

// A forest of regression trees, with its compiled form: the prediction is the plain mean of the
// reached leaves' values and of their confidence scores (tree weights take no part). A forest
// without trees predicts NaN for both (the learner never builds one).
template <class R>
class ForestRegressor final : public Regressor<R> {
public:
    // The compiled form is built from the trees (none when they hold what it does not take).
    ForestRegressor(std::unique_ptr<tFeatureTable> featureTable, std::vector<tWeightedRegressionTree<R>> trees);
    // A forest held in compiled form alone (loaded for prediction): no trees to save.
    static std::unique_ptr<ForestRegressor> fromCompiled(std::unique_ptr<tFeatureTable> featureTable,
                                                         std::unique_ptr<const tCompiledRegressionForest<R>> compiled);

    std::pair<R, float> predict(const std::vector<DataValue>& instance) const override;
    const tCompiledRegressionForest<R>* compiledForest() const override { return compiled.get(); }

    const std::vector<tWeightedRegressionTree<R>>& trees() const { return forest; }

private:
    ForestRegressor(std::unique_ptr<const tCompiledRegressionForest<R>> compiled,
                    std::unique_ptr<tFeatureTable> featureTable);

    std::vector<tWeightedRegressionTree<R>> forest;
    std::unique_ptr<const tCompiledRegressionForest<R>> compiled;
};

// The compiled form of the trees, or nullptr when there are none or one holds what the compiled
// form does not take (an empty node, a condition of another kind than its attribute tests, too
// many nodes): the pointer form then serves alone.
template <class R>
std::unique_ptr<tCompiledRegressionForest<R>> compileRegressionForest(const tFeatureTable& features,
                                                                      const std::vector<tWeightedRegressionTree<R>>& trees);

// A single tree, used by the out-of-bag forest to score a fresh tree before it joins the forest.
template <class R>
class TreeRegressor final : public Regressor<R> {
public:
    TreeRegressor(std::unique_ptr<tFeatureTable> featureTable, std::unique_ptr<tRegressionNode<R>> root)
        : Regressor<R>(std::move(featureTable)), root(std::move(root)) {}

    // The leaf's pair; the root must still be there.
    std::pair<R, float> predict(const std::vector<DataValue>& instance) const override;

    // Hands the tree back (the regressor cannot predict afterwards).
    std::unique_ptr<tRegressionNode<R>> takeRoot() { return std::move(root); }

private:
    std::unique_ptr<tRegressionNode<R>> root;
};

TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE(Regressor)
TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE(ForestRegressor)
TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE(TreeRegressor)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(compileRegressionForest)

} // namespace koML
