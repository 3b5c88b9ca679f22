#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "cli/gridsearch/GridSearchInputs.h"
#include "cli/gridsearch/GridSearchTables.h"
#include "core/FileReading.h"
#include "core/HeldFolders.h"
#include "core/OwnEntries.h"
#include "core/Json.h"

namespace koML {

// Runs the learner settings file on every data-set settings file, one learn run after the
// other: each data-set settings document, with its "learner-settings" replaced by the learner
// settings, is written as "testSettings.json" beside the data-set settings file and learned
// from (no model is saved). The folder of each data-set settings file is opened once: the file is
// read and "testSettings.json" written through it, and the metadata and data files that it names
// are read through their folders, opened once through it (core/HeldFolders.h); the run learns from
// the document written, held in memory. So a folder moved, replaced or switched behind a link
// meanwhile changes nothing of what a run learns from. Each file read so is refused unless it is a
// regular file. Ends by copying the learner settings into `folder` ("benchmark" when none is
// given). Returns each run's evaluation and duration in whole milliseconds.
// "testSettings.json", "benchmark" and the copy are the experiment's own (core/OwnEntries.h): a
// link, pipe or other entry of the wrong kind at their paths is replaced, never written through.
tExperimentResult runExperiment(const std::filesystem::path& learnerSettingsFile,
                                const std::vector<std::filesystem::path>& datasetSettingsFiles,
                                const std::optional<std::filesystem::path>& folder, bool computeAuc, bool verbose);

// The same for an experiment of a grid search, which opened the folders it writes in once
// (core/OwnEntries.h) and holds the learner settings it wrote as the point's file.
struct tExperimentInput {
    const rapidjson::Value& learner;                           // the learner settings document
    const std::filesystem::path& learnerSettingsFile;          // its file, as printed
    const std::vector<std::filesystem::path>& datasetSettingsFiles;
    const std::vector<SettingsInputs>& datasetFolders;         // each data-set settings file's folder
    const OwnFolder& folder;                                   // where the copy of the learner settings goes
    bool computeAuc;
    bool verbose;
};
// With `read`, what each learn run read is put there, one entry per data-set settings file.
tExperimentResult runExperiment(const tExperimentInput& input, std::vector<tRunRead>* read = nullptr);

// The folder of the working directory where the experiments of a grid search copy their learner
// settings.
inline constexpr const char* benchmarkName = "benchmark";

// The folder of each data-set settings file, where its "testSettings.json" is written and through
// which the file and the files it names are read, held (core/HeldFolders.h), in their order; files
// of one folder share its one descriptor, so that an experiment of many files holds no more
// descriptors than folders. A folder that cannot be opened ends the program as the file would:
// "Could not open file: " + file + ", errno:" + number.
std::vector<SettingsInputs> openDatasetSettingsFolders(const std::vector<std::filesystem::path>& datasetSettingsFiles,
                                                      HeldFolders& held);

// The combined settings file an experiment writes for a data-set settings file.
std::filesystem::path testSettingsPath(const std::filesystem::path& datasetSettingsFile);

// The copy of the learner settings an experiment leaves in its folder.
std::filesystem::path experimentSettingsCopy(const std::optional<std::filesystem::path>& folder);

} // namespace koML
