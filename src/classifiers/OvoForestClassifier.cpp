/*
 * Computes one-vs-one class weights: every pair classifier in the triangular list votes for its
 * two classes. Fitness for prediction is judged through the pair classifiers' weights.
 */
#include "classifiers/OvoForestClassifier.h"
#include "core/Instances.h"

namespace koML {

template <class T>
tClassWeights OvoForestClassifier<T>::getDistribution(const tInstance& instance) const {
    // Sized by the stored class count; a count of 0 gives an empty result and skips the loop.
    tClassWeights result(0.0f, dimension);
    // Class 0 has no smaller partner, so rows start at 1; row i holds the pairs (i, 0) to (i,
    // i-1).
    for (std::uint64_t i = 1; i < dimension; ++i) {
        // Past the last pair classifier nothing more can vote (a model with fewer pairs than K).
        if (pairIndex(i, 0) >= classifiers.size()) break;
        for (std::uint64_t j = 0; j < i; ++j) {
            // For K = 3: (1,0) maps to 0, (2,0) to 1 and (2,1) to 2.
            const std::uint64_t index = pairIndex(i, j);
            // Out-of-range or null pairs are skipped, so a shorter list still votes with the pairs
            // it has.
            if (index >= classifiers.size() || !classifiers[index]) continue;
            const tClassWeights vote = classifiers[index]->getDistribution(instance);
            // A vote {0.3, 0.7} from pair (2,1) adds 0.3 to class 2 and 0.7 to class 1.
            if (vote.size() > 0) result[i] += vote[0];
            if (vote.size() > 1) result[j] += vote[1];
        }
    }
    return result;
}

template <class T>
tWeightJudgement OvoForestClassifier<T>::judgeWeightsForPrediction() const {
    return judgeReductionWeights(classifiers, "one-vs-one");
}

template <class T>
std::unique_ptr<Classifier<T>> makeOvoForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                       tPairwiseClassifiers&& pairs) {
    return std::make_unique<OvoForestClassifier<T>>(std::move(features), std::move(pairs));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(OvoForestClassifier)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(makeOvoForestClassifier)

} // namespace koML
