#include "learners/LearnClassifier.h"

#include "learners/GrowerFactory.h"
#include "learners/OvoLearner.h"
#include "learners/OvrLearner.h"
#include "core/Instances.h"
#include "core/Terminal.h"

#include <string>
#include <type_traits>

namespace koML {

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnPlainClassifier(const tGrowerSettings& settings, const LabeledDataSet<T>& data) {
    std::unique_ptr<IClassifierGrower<T>> grower = makeClassifierGrower<T, N, V>(settings);
    std::unique_ptr<Classifier<T>> classifier = grower->getClassifier(data);
    grower.reset();
    return classifier;
}

namespace {

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnReducedOrPlain(const tClassificationLearner& settings,
                                                   const LabeledDataSet<T>& data) {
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

} // namespace

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnClassifier(const tClassificationLearner& settings, const LabeledDataSet<T>& data) {
    std::unique_ptr<Classifier<T>> classifier = learnReducedOrPlain<T, N, V>(settings, data);
    // Tree weights can sum to 0 (boosting rounds whose weighted error is exactly one half all
    // weigh 0) or be NaN (an evolutionary forest grown on no rows, such as a one-vs-one pair of
    // classes without training rows, has no accuracy to weigh its trees by). Such a forest predicts
    // nothing or NaN, and so does a reduction none of whose forests has weight or one that holds a
    // forest of NaN weights: the model store would refuse to read the first back and cannot write
    // the second.
    if (const tWeightJudgement judgement = classifier->judgeWeightsForPrediction();
        judgement.fault != tWeightFault::none)
        koTerminal::exitProgram(koTerminal::escapeControl(settings.grower.forestType) + ": " + judgement.why);
    return classifier;
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(learnClassifier)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(learnPlainClassifier)

} // namespace koML
