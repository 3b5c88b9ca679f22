#pragma once

#include "classifiers/Classifier.h"
#include "core/Instances.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace koML {

// The pair classifiers of a one-vs-one model: the class count K and K(K-1)/2 two-class
// classifiers, the one of the pair (i, j), j < i, at index i(i-1)/2 + j.
struct tPairwiseClassifiers {
    std::uint64_t dimension = 0;
    std::vector<std::unique_ptr<Classifier<bool>>> classifiers;
};

// One-vs-one: pair classifier (i, j) gives entry 0 (false) of its distribution to class i and entry
// 1 (true) to class j; a class collects the raw weights of its K-1 pairs, added in triangular index
// order in single precision. Missing pair classifiers or entries (a damaged model) vote nothing.
// Fields are open to the model store.
template <class T>
class OvoForestClassifier : public Classifier<T> {
public:
    OvoForestClassifier(std::unique_ptr<tFeatureTable>&& features, tPairwiseClassifiers&& pairs)
        : Classifier<T>(std::move(features)), dimension(pairs.dimension), classifiers(std::move(pairs.classifiers)) {}

    tClassWeights getDistribution(const tInstance& instance) const override;
    // Unfit when one sub-classifier's tree weights are not all finite numbers, or when none of them
    // has total weight (judgeReductionWeights): one without weight adds zeros, and the others decide.
    tWeightJudgement judgeWeightsForPrediction() const override;

    std::uint64_t dimension;
    std::vector<std::unique_ptr<Classifier<bool>>> classifiers;
};

// The index of pair (i, j), j < i, in the triangular order (1,0), (2,0), (2,1), (3,0), ...
constexpr std::uint64_t pairIndex(std::uint64_t i, std::uint64_t j) { return i * (i - 1) / 2 + j; }

// A new OvoForestClassifier holding the table, the class count and the pair classifiers (moved in).
template <class T>
std::unique_ptr<Classifier<T>> makeOvoForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                       tPairwiseClassifiers&& pairs);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(OvoForestClassifier)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(makeOvoForestClassifier)

} // namespace koML
