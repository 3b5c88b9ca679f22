#pragma once

#include "core/DataValue.h"
#include "core/FeatureTable.h"
#include "regression/RegressionTree.h"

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

private:
    std::unique_ptr<tFeatureTable> table;
};

// A forest of regression trees: the prediction is the plain mean of the reached leaves' values and
// of their confidence scores (tree weights take no part). A forest without trees predicts NaN for
// both (the learner never builds one).
template <class R>
class ForestRegressor final : public Regressor<R> {
public:
    ForestRegressor(std::unique_ptr<tFeatureTable> featureTable, std::vector<tWeightedRegressionTree<R>> trees)
        : Regressor<R>(std::move(featureTable)), forest(std::move(trees)) {}

    std::pair<R, float> predict(const std::vector<DataValue>& instance) const override;

    const std::vector<tWeightedRegressionTree<R>>& trees() const { return forest; }

private:
    std::vector<tWeightedRegressionTree<R>> forest;
};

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

extern template class Regressor<float>;
extern template class Regressor<double>;
extern template class ForestRegressor<float>;
extern template class ForestRegressor<double>;
extern template class TreeRegressor<float>;
extern template class TreeRegressor<double>;

} // namespace koML
