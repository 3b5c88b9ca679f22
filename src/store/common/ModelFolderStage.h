#pragma once

// The staged replacement of a model folder: the new model is written beside the old one and
// swapped in when complete, so a failed save leaves the previous model as it was.

#include "store/common/ModelFolder.h"

#include <filesystem>
#include <functional>

namespace koML {

// Ends the program unless a model folder may be written to `target`, touching nothing: the target
// must be absent, an empty folder, or a model folder (see above); "." or "..", the root, the
// current working folder or one of its ancestors, a symbolic link, a file and every other folder
// are refused with the message
//   "Cannot save the model to " + target + ": " + reason + "; only a new path, an empty folder or a
//   model folder is replaced."
// (target without trailing separators). It then makes and removes a hidden folder where the save
// will make its first folder; when that fails (no write permission, a read-only file system, a
// file in the way) it ends the program with
//   "Cannot save the model to " + target + ": no folder can be made in " + folder + ", errno:" + number
// Commands that save a model call it before any other work, so that a refused target costs no
// learning; ModelFolderStage checks the target again when it is made.
void checkModelFolderTarget(const std::filesystem::path& target);

// A new model folder under construction. The constructor checks `target` as
// checkModelFolderTarget does, before anything is touched; it then creates the target's missing
// ancestors and an empty staging folder beside the target. The caller writes the model into
// folder() and calls commit(), which swaps it in place of the target (the previous model, if any,
// is removed only then). Destroying an uncommitted stage removes the staging folder, so a failed
// save leaves the previous model as it was.
class ModelFolderStage {
public:
    explicit ModelFolderStage(std::filesystem::path target);
    ~ModelFolderStage();
    ModelFolderStage(const ModelFolderStage&) = delete;
    ModelFolderStage& operator=(const ModelFolderStage&) = delete;

    // Where the new model is written.
    const std::filesystem::path& folder() const { return staging; }
    const std::filesystem::path& target() const { return targetPath; }

    // Swaps the finished model in. Raises tModelStoreFailure when the target can no longer be
    // replaced or a rename fails (the previous model is then restored).
    void commit();

private:
    std::filesystem::path targetPath;
    std::filesystem::path staging;
    bool committed = false;
};

// Writes a model folder through a ModelFolderStage: write(folder, shownFolder) fills the staging
// folder (shownFolder is the target, for messages), then the stage is committed. A
// tModelStoreFailure or file-system error raised meanwhile removes the staging folder, leaves the
// previous model as it was and ends the program with its message.
void saveModelFolder(const std::filesystem::path& target,
                     const std::function<void(const std::filesystem::path& folder,
                                              const std::filesystem::path& shownFolder)>& write);

// Copies the metadata file into `folder` as "metadata.json" (raises tModelStoreFailure).
void copyMetadataFile(const std::filesystem::path& metadataFile, const std::filesystem::path& folder);
// Creates one new, empty folder (raises tModelStoreFailure).
void createModelSubFolder(const std::filesystem::path& folder);

} // namespace koML
