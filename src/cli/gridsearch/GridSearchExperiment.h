#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "cli/gridsearch/GridSearchTables.h"
#include "core/Json.h"

namespace koML {

// Runs the learner settings file on every data-set settings file, one learn run after the
// other: each data-set settings document, with its "learner-settings" replaced by the learner
// settings, is written as "testSettings.json" beside the data-set settings file and learned
// from (no model is saved). Ends by copying the learner settings into `folder` ("benchmark"
// when none is given). Returns each run's evaluation and duration in whole milliseconds.
// "testSettings.json", "benchmark" and the copy are the experiment's own (core/OwnEntries.h): a
// link, pipe or other entry of the wrong kind at their paths is replaced, never written through.
tExperimentResult runExperiment(const std::filesystem::path& learnerSettingsFile,
                                const std::vector<std::filesystem::path>& datasetSettingsFiles,
                                const std::optional<std::filesystem::path>& folder, bool computeAuc, bool verbose);

// The combined settings file an experiment writes for a data-set settings file.
std::filesystem::path testSettingsPath(const std::filesystem::path& datasetSettingsFile);

// The copy of the learner settings an experiment leaves in its folder.
std::filesystem::path experimentSettingsCopy(const std::optional<std::filesystem::path>& folder);

} // namespace koML
