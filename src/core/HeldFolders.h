#pragma once

#include "core/FileReading.h"
#include "core/OwnEntries.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include <sys/types.h>

namespace koML {

// Where a run reads the files that its settings name, for a caller that holds their folders open:
// the file at a path relative to the settings folder ("metadata.json", "../data/train.csv"),
// shown in messages as `path`.
class ISettingsInputs {
public:
    virtual ~ISettingsInputs() = default;
    virtual tInputFile file(std::filesystem::path path, const std::filesystem::path& inSettingsFolder) const = 0;
};

// Folders held open for reading, for as long as the object lives: one descriptor for each folder,
// however many names lead to it. A process that may open no more files ends the program, naming
// the file whose folder could not be held and saying which folders are held:
//   "Could not open the folder of " + path + ": " + held + " (" + count + " held so far), and the
//   process may open no more files (errno:" + number + "); raise the limit of open files (ulimit -n)
//   or give fewer folders."
class HeldFolders {
public:
    // `held` says, in the user's terms, who holds which folders ("the grid search holds open, until
    // it ends, the folder of each data-set settings file and of each file it names").
    explicit HeldFolders(std::string held) : held(std::move(held)) {}
    HeldFolders(const HeldFolders&) = delete;
    HeldFolders& operator=(const HeldFolders&) = delete;

    // The folder at `path` (relative to `base`, the working directory without one; links
    // followed), held from now on; nullptr, with errno set, when it cannot be opened for another
    // reason than too many open files. `file` is the file whose folder it is, for the message. A
    // folder that this user may pass through but not list is held as a path (O_PATH): its files
    // are read through it all the same, but it cannot be locked or listed.
    const OwnFolder* hold(const std::filesystem::path& path, const std::filesystem::path& file,
                          const OwnFolder* base = nullptr);

    std::size_t size() const { return folders.size(); }

private:
    std::string held;
    std::map<std::pair<dev_t, ino_t>, OwnFolder> folders; // by device and inode
};

// The files that settings in one held folder name, read through folders held open: the settings
// folder itself, and the folder of each file that lies elsewhere ("../data/train.csv": the folder
// "../data"), opened through the settings folder once, the first time a file of it is asked for.
// So a folder moved, replaced or switched behind a link after it was opened changes nothing of
// what is read; only a link at a file's own name is followed at each reading, as it would be in
// any path. A folder that cannot be opened is left to the reading of the file, which reports it.
class SettingsInputs final : public ISettingsInputs {
public:
    SettingsInputs(const OwnFolder& settingsFolder, HeldFolders& held) : settings(&settingsFolder), held(&held) {}

    tInputFile file(std::filesystem::path path, const std::filesystem::path& inSettingsFolder) const override;
    // A settings file of the folder (`path` as given), read through it.
    tInputFile settingsFile(const std::filesystem::path& path) const;

    const OwnFolder& folder() const { return *settings; }

private:
    const OwnFolder* settings;
    HeldFolders* held;
    mutable std::map<std::string, const OwnFolder*> byPath; // the folders asked for, by path in the settings folder
};

} // namespace koML
