#include "learners/LearnClassifier.h"

#include "learners/GrowerFactory.h"
#include "learners/OvoLearner.h"
#include "learners/OvrLearner.h"
#include "core/Instances.h"

#include <type_traits>

namespace koML {

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnPlainClassifier(const tGrowerSettings& settings, const LabeledDataSet<T>& data) {
    std::unique_ptr<IClassifierGrower<T>> grower = makeClassifierGrower<T, N, V>(settings);
    std::unique_ptr<Classifier<T>> classifier = grower->getClassifier(data);
    grower.reset();
    return classifier;
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnClassifier(const tClassificationLearner& settings, const LabeledDataSet<T>& data) {
    // A two-class problem is always learned directly, whatever the strategy says.
    if constexpr (std::is_same_v<T, bool>) {
        return learnPlainClassifier<T, N, V>(settings.grower, data);
    } else {
        switch (settings.reduction) {
        case tReductionStrategy::oneVsRest: return learnOvrClassifier<T, N, V>(settings.grower, data);
        case tReductionStrategy::oneVsOne: return learnOvoClassifier<T, N, V>(settings.grower, data);
        case tReductionStrategy::none: break;
        }
        return learnPlainClassifier<T, N, V>(settings.grower, data);
    }
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(learnClassifier)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(learnPlainClassifier)

} // namespace koML
