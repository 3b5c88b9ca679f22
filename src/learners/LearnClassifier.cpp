#include "learners/LearnClassifier.h"

#include "core/Json.h"
#include "core/Terminal.h"
#include "learners/GrowerFactory.h"
#include "learners/GrowerSettings.h"
#include "learners/OvoLearner.h"
#include "learners/OvrLearner.h"

#include <string>
#include <type_traits>

namespace koML {

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnPlainClassifier(const rapidjson::Value& learnerSettings,
                                                    const LabeledDataSet<T>& data) {
    std::unique_ptr<IClassifierGrower<T>> grower =
        makeClassifierGrower<T, N, V>(getGrowerSettings(learnerSettings), data.data->inputs.size());
    std::unique_ptr<Classifier<T>> classifier = grower->getClassifier(data);
    grower.reset();
    return classifier;
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnClassifier(const rapidjson::Value& learnerSettings, const LabeledDataSet<T>& data) {
    // A two-class problem is always learned directly, whatever the strategy says.
    if constexpr (std::is_same_v<T, bool>) {
        return learnPlainClassifier<T, N, V>(learnerSettings, data);
    } else {
        const std::string strategy = json::stringMember(learnerSettings, "reduction-strategy", "learner-settings");
        if (strategy == "none") return learnPlainClassifier<T, N, V>(learnerSettings, data);
        if (strategy == "one-vs-rest") return learnOvrClassifier<T, N, V>(learnerSettings, data);
        if (strategy == "one-vs-one") return learnOvoClassifier<T, N, V>(learnerSettings, data);
        koTerminal::exitProgram("Unknown reduction strategy: " + koTerminal::escapeControl(strategy));
    }
}

#define TOVAN_LEARN_CLASSIFIER_INSTANCE_NV(T, N, V)                                                         \
    template std::unique_ptr<Classifier<T>> learnClassifier<T, N, V>(const rapidjson::Value&,               \
                                                                     const LabeledDataSet<T>&);             \
    template std::unique_ptr<Classifier<T>> learnPlainClassifier<T, N, V>(const rapidjson::Value&,          \
                                                                          const LabeledDataSet<T>&);
#define TOVAN_LEARN_CLASSIFIER_INSTANCE(T)             \
    TOVAN_LEARN_CLASSIFIER_INSTANCE_NV(T, 1u, false)  \
    TOVAN_LEARN_CLASSIFIER_INSTANCE_NV(T, 16u, false) \
    TOVAN_LEARN_CLASSIFIER_INSTANCE_NV(T, 16u, true)
TOVAN_LEARN_CLASSIFIER_INSTANCE(bool)
TOVAN_LEARN_CLASSIFIER_INSTANCE(unsigned char)
TOVAN_LEARN_CLASSIFIER_INSTANCE(unsigned short)
TOVAN_LEARN_CLASSIFIER_INSTANCE(unsigned int)
TOVAN_LEARN_CLASSIFIER_INSTANCE(unsigned long long)

} // namespace koML
