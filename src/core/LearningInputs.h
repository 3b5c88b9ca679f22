#pragma once

#include "core/JsonFwd.h"
#include "core/LabeledDataSet.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace koML {

// The arguments of a train-and-test driver. Every pointer points into objects the caller keeps
// alive until the driver returns; the driver keeps none of them.
struct tTrainTestInput {
    const std::filesystem::path* metadataFile = nullptr;
    const rapidjson::Value* learnerSettings = nullptr; // the "learner-settings" object
    const tInputOutputFeatures* training = nullptr;
    // The testing columns, with the inputs in the training inputs' order.
    const tInputOutputFeatures* testing = nullptr;
    std::optional<std::filesystem::path> modelFolder; // a model is written only when present
};

// The arguments of a cross-validation driver, built and lent the same way.
struct tCrossValidationInput {
    const std::filesystem::path* metadataFile = nullptr;
    const rapidjson::Value* learnerSettings = nullptr;
    const tInputOutputFeatures* features = nullptr;
    std::uint64_t numberOfRuns = 0;
    std::uint64_t numberOfPartitions = 0;
    std::optional<std::filesystem::path> modelFolder;
};

// Refuses, with a message, cross-validation settings that cannot give a sound run: no run, fewer
// than two partitions, or more partitions than rows (a fold without hold-out rows has no accuracy).
void checkCrossValidationInput(const tCrossValidationInput& input);
// The first two, which hold whatever the data: refusals (koTerminal::refuse) that learn makes
// before it reads the data.
void refuseCrossValidationCounts(std::uint64_t numberOfRuns, std::uint64_t numberOfPartitions);

} // namespace koML
