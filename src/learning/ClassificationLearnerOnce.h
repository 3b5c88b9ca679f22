#pragma once

#include "core/JsonFwd.h"
#include "learners/LearnerSettings.h"

#include <cstdint>
#include <optional>

namespace koML {

// The learner settings of one classification run: read from the settings file's "learner-settings"
// the first time a classifier is learnt, so that a fault is reported at that point of the run
// (after the fold header and the timer line in cross-validation), and kept for every later
// classifier of the run.
class ClassificationLearnerOnce {
public:
    ClassificationLearnerOnce(const rapidjson::Value& learnerSettings, const tGrowerProblem& problem, bool binaryLabels)
        : json(&learnerSettings), problem(problem), binaryLabels(binaryLabels) {}

    const tClassificationLearner& get() {
        if (!settings) settings = readClassificationLearner(*json, problem, binaryLabels);
        return *settings;
    }

private:
    const rapidjson::Value* json;
    tGrowerProblem problem;
    bool binaryLabels;
    std::optional<tClassificationLearner> settings;
};

} // namespace koML
