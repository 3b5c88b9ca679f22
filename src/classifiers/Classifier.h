#pragma once

#include "trees/ClassificationTree.h"
#include "trees/CompiledForest.h"
#include "core/DataValue.h"
#include "core/FeatureTable.h"

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <valarray>
#include <vector>

namespace koML {

// One unnormalised weight per class, indexed by class code (tree-weighted leaf class weights).
using tClassWeights = std::valarray<float>;

// The input values of one row, one per input feature in the order of the classifier's feature table.
using tInstance = std::vector<DataValue>;

// Every trained classification model over the label type T. Classifiers never change after they
// are made, so both operations may run on one classifier from many threads at once.
template <class T>
class IClassifier {
public:
    // The label and its confidence (the winning class weight over the sum of all class weights).
    virtual std::pair<T, float> predict(const tInstance& instance) const = 0;
    // The class weights of the instance, not normalised; owned by the caller.
    virtual tClassWeights getDistribution(const tInstance& instance) const = 0;
    virtual ~IClassifier() = default;
};

// What keeps a classifier's tree weights from giving a prediction.
enum class tWeightFault {
    none,
    notFinite,     // a tree weight is NaN or infinite
    noTotalWeight, // the tree weights sum to 0
};

// A judgement of a classifier's tree weights: the fault and, unless it is none, a text that says
// why the classifier cannot predict, in the user's terms.
struct tWeightJudgement {
    tWeightFault fault = tWeightFault::none;
    std::string why;
};

// Why a forest whose tree weights sum to 0 is refused (the weights are the "weight" members of the
// summary's "trees").
inline constexpr const char* noTotalWeightReason =
    "the \"weight\" values of \"trees\" sum to 0 (an absent \"weight\" counts as 0); a forest of no total weight "
    "predicts nothing.";

// Why a forest with a tree weight that is not a finite number is refused; with `reduction` (the
// kind, "one-vs-rest" or "one-vs-one") the text of such a reduction, refused for one such sub-model.
std::string notFiniteWeightReason(std::string_view reduction = {});

// The common base: owns the feature table (names and attributes of the model's input features).
// Classifiers are held and destroyed through std::unique_ptr<Classifier<T>>.
template <class T>
class Classifier : public IClassifier<T> {
public:
    std::unique_ptr<tFeatureTable> features;

    ~Classifier() override { deleteFeatureTable(features); }

    // The prediction rule of every classifier, applied to its class weights.
    std::pair<T, float> predict(const tInstance& instance) const override;

    // The compiled form, for classifiers whose class weights are a weighted sum of tree leaves and
    // that have one; its walk gives exactly what getDistribution gives. nullptr otherwise.
    virtual const tCompiledForest* compiledForest() const { return nullptr; }

    // Whether the tree weights let the classifier predict, and why not. Prediction divides the class
    // weights by their sum: a tree weight that is not a finite number makes every instance's class
    // weights or confidence NaN, and weights that sum to 0 leave that sum 0. A weighted forest is
    // judged on its tree weights (judgeTreeWeights); a one-vs-rest or one-vs-one classifier on its
    // sub-classifiers (judgeReductionWeights). Learn refuses a classifier so judged once grown, and
    // the model store when it reads one, both with the judgement's text.
    virtual tWeightJudgement judgeWeightsForPrediction() const { return {}; }

protected:
    explicit Classifier(std::unique_ptr<tFeatureTable>&& features) : features(std::move(features)) {}
};

// The judgement of a forest on its tree weights, weightOf(entry) giving an entry's weight: a weight
// that is not a finite number is judged first, then weights that sum to 0 (all 0, or cancelling
// out; the float weights are summed in double, where finite ones cannot overflow).
template <class Range, class WeightOf>
tWeightJudgement judgeTreeWeights(const Range& entries, WeightOf weightOf) {
    double sum = 0.0;
    for (const auto& entry : entries) {
        const float weight = weightOf(entry);
        if (!std::isfinite(weight)) return {tWeightFault::notFinite, notFiniteWeightReason()};
        sum += static_cast<double>(weight);
    }
    if (sum == 0.0) return {tWeightFault::noTotalWeight, noTotalWeightReason};
    return {};
}

// The judgement of a one-vs-rest or one-vs-one classifier (`reduction` names the kind), which adds
// its sub-classifiers' raw class weights: a sub-classifier whose weights are not all finite numbers
// puts NaN into every instance's class weights, so one such sub-classifier is enough to refuse it;
// one without total weight adds zeros, so only a reduction none of whose sub-classifiers has total
// weight lacks it (an absent sub-classifier adds nothing and so has none). A reduction without
// sub-classifiers (too few classes for one) is not judged: it has no sub-model to lack weight.
tWeightJudgement judgeReductionWeights(const std::vector<std::unique_ptr<Classifier<bool>>>& classifiers,
                                       std::string_view reduction);

// The label of class index `index` as a value of T: for bool true exactly when it is not 0.
template <class T>
T labelOfClass(std::size_t index) {
    if constexpr (std::is_same_v<T, bool>) {
        return index != 0;
    } else {
        return static_cast<T>(index);
    }
}

// The prediction rule shared by every classifier: the first class whose weight is strictly above
// the running maximum (which starts at 0, so an entry must be positive to win; index 0 otherwise),
// converted to T, and that maximum over the sum of all weights as confidence (NaN when the sum is
// 0, also for an empty distribution, which is never read out of range).
// firstMaximumClass gives that class index alone, for callers that read class weights in place.
inline std::size_t firstMaximumClass(std::span<const float> weights) {
    std::size_t best = 0;
    float maximum = 0.0f;
    for (std::size_t c = 0; c < weights.size(); ++c) {
        if (weights[c] > maximum) {
            best = c;
            maximum = weights[c];
        }
    }
    return best;
}

template <class T>
std::pair<T, float> predictFromDistribution(const tClassWeights& distribution) {
    const std::span<const float> weights(std::begin(distribution), distribution.size());
    const std::size_t best = firstMaximumClass(weights);
    const float maximum = weights.empty() || !(weights[best] > 0.0f) ? 0.0f : weights[best];
    float sum = 0.0f;
    for (const float weight : weights) sum += weight;
    return {labelOfClass<T>(best), maximum / sum};
}

template <class T>
std::pair<T, float> Classifier<T>::predict(const tInstance& instance) const {
    return predictFromDistribution<T>(this->getDistribution(instance));
}

// Whether the instance takes the second child of a split on input feature `featureIndex` with
// `condition`: the feature's attribute tests the instance's value there. A feature index beyond the
// table or the instance raises std::out_of_range.
bool takesSecondChild(const tFeatureTable& features, const tInstance& instance, std::uint64_t featureIndex,
                      const SplitCondition& condition);

// The leaf that the instance reaches from `node`, read in place: at a split the attribute of the
// split feature tests the instance's value (true leads to the second child). A loop, not a
// recursion, so any depth is safe. A feature index beyond the table or the instance raises
// std::out_of_range; a node that is neither split nor leaf std::bad_variant_access.
const tClassificationLeaf& reachedLeaf(const tFeatureTable& features, const tInstance& instance,
                                       const tClassificationNode& node);

// Moves every node of the list down to the leaf that the instance reaches from it, as reachedLeaf
// does, the walks taking their steps side by side: the nodes of a large forest are rarely in the
// cache, and independent walks wait for memory together rather than one after another.
void reachLeaves(const tFeatureTable& features, const tInstance& instance, std::span<const tClassificationNode*> nodes);

// Adds the leaf's class weights times `weight` into `sums`, one tree of a weighted forest at a
// time: the first tree (`first`) sets the length to the leaf's class count; later leaves add only
// what both hold (leaves of one forest have one length). A leaf without an array adds nothing.
void addWeightedLeaf(tClassWeights& sums, const tClassificationLeaf& leaf, float weight, bool first);

// The class weights of the leaf that the instance reaches from `node`, copied.
tClassWeights getLeafAggregate(const tFeatureTable& features, const tInstance& instance,
                               const tClassificationNode& node);

} // namespace koML
