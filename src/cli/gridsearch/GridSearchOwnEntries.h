#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/HeldFolders.h"
#include "core/OwnEntries.h"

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

// The folders a search writes in, each opened once (core/OwnEntries.h): every entry of the
// search's own is made, written, renamed and removed relative to one of them, never through a path
// resolved again, so a folder moved while the search runs keeps receiving its writes and nothing
// lands in a folder that took its name or behind a link planted in its place. What the search reads
// (each data-set settings file, and the metadata and data files it names) is read through folders
// held open as well (core/HeldFolders.h): the folder of the data-set settings file and those of the
// files it names, one descriptor for each folder.
// The search holds some of them for as long as it runs (core/FolderLock.h): each folder where it
// writes "testSettings.json", which a second search there would overwrite between the writing and
// the learn run that reads it, and its output folder. A second search meeting one of them, however
// it is spelled, is refused at once: "Another grid search is using the folder " + folder + " (" +
// role + "); wait until it ends."
class GridSearchFolders {
public:
    // Opens and holds the folders of the data-set settings files and opens the summary's folder;
    // nothing is made or written.
    explicit GridSearchFolders(const tGridSearchPaths& search);
    GridSearchFolders(const GridSearchFolders&) = delete;
    GridSearchFolders& operator=(const GridSearchFolders&) = delete;

    // Before anything is written, ends the program when the search could not write into one of the
    // folders it writes in, naming the folder and why:
    //   "The grid search cannot write into the folder " + folder + " (" + role + "): " + reason + "."
    // The folders are those that the points that run (`running`) write in: each "testSettings.json"
    // folder; the folder of each such point that stands, and the output folder where one is made
    // (or, while the output folder is missing, the folder where it is made); and "benchmark" or,
    // while it is no folder, the working directory; and the summary's, unless the search writes no
    // summary and removes none. A search of no points writes nothing, and judges nothing.
    void refuseUnwritable(const tGridSearchPaths& search, const std::vector<std::uint64_t>& running) const;

    // Once the folders are held, before anything is written, ends the program when the process may
    // not open the few more files that a point needs at once (its folders and the file it reads or
    // writes), rather than ending at a point with a folder made:
    //   "The grid search holds " + count + " folders open until it ends, and a point needs " + spare
    //   + " more open files, more than the process may open (errno:" + number + "); raise the limit
    //   of open files (ulimit -n) or give fewer folders."
    void refuseTooFewDescriptors() const;

    // Makes the output folder (with its missing ancestors), opens and holds it.
    void makeOutput(const std::filesystem::path& output);

    const OwnFolder& output() const { return *outputFolder; }
    const OwnFolder& summary() const { return summaryFolder; }
    // The folder of each data-set settings file, where its "testSettings.json" is written and
    // through which it and the files it names are read, in their order.
    const std::vector<SettingsInputs>& datasetSettings() const { return datasetFolders; }
    // "benchmark" in the working directory, made and opened when first asked for.
    const OwnFolder& benchmark();

private:
    HeldFolders heldFolders{
        "the grid search holds open, until it ends, the folder of each data-set settings file and of each file it names"};
    OwnFolder summaryFolder; // opened first, before the folders held take the descriptors they may
    std::vector<SettingsInputs> datasetFolders;
    std::optional<OwnFolder> outputFolder;
    std::optional<OwnFolder> benchmarkFolder;
};

} // namespace koML
