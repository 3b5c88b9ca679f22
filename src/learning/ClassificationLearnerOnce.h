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
    ClassificationLearnerOnce(const rapidjson::Value& learnerSettings, std::uint64_t featureCount, bool binaryLabels)
        : json(&learnerSettings), featureCount(featureCount), binaryLabels(binaryLabels) {}

    const tClassificationLearner& get() {
        if (!settings) settings = readClassificationLearner(*json, featureCount, binaryLabels);
        return *settings;
    }

private:
    const rapidjson::Value* json;
    std::uint64_t featureCount;
    bool binaryLabels;
    std::optional<tClassificationLearner> settings;
};

} // namespace koML
