#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace koML {

// What a grid search is run on: its grid file, its data-set settings files, its output folder and
// the number of its points.
struct tGridSearchPaths {
    const std::filesystem::path& gridFile;
    const std::vector<std::filesystem::path>& datasetSettingsFiles;
    const std::filesystem::path& output;
    std::uint64_t points;
};

// Before a search writes anything, ends the program when one of the files and folders it names
// itself (the summary, each "testSettings.json", "benchmark" and its copy, each point's folder and
// files; core/OwnEntries.h) cannot be written as its own:
// - a folder stands where one of its files belongs (refuseUnreplaceable);
// - writing it would destroy an input: the grid file, a data-set settings file, or a metadata or
//   data file one of them names ("The grid search would overwrite its input file " + input +
//   [" (written as " + path + ")"] + "; rename or move it.");
// - the summary would be written over the table of a point, the grid file lying in its folder;
// - the output folder lies at one of them, so that replacing it would pull the folder away.
// What lies inside a folder of the search's own that is not a real folder (a link to a folder of
// the user's) is never touched and not judged: the search replaces the link with a folder.
void refuseUnfitOwnEntries(const tGridSearchPaths& search);

// The folders a search writes in are held for as long as it runs (core/FolderLock.h): each folder
// where it writes "testSettings.json", which a second search there would overwrite between the
// writing and the learn run that reads it, and its output folder (once made). A second search
// meeting one of them, however it is spelled, is refused at once: "Another grid search is using the
// folder " + folder + " (" + role + "); wait until it ends."
void holdTestSettingsFolders(const std::vector<std::filesystem::path>& datasetSettingsFiles);
void holdOutputFolder(const std::filesystem::path& output);

} // namespace koML
