#include "core/HeldFolders.h"

#include "core/FileSystem.h"
#include "core/Terminal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koML {

namespace fs = std::filesystem;

namespace {

// A folder opened for reading through it: readable, or, when it may only be passed through (its
// mode lets this user open its files but not list it), as a path (O_PATH), which serves the openat
// family all the same.
int openFolder(int base, const fs::path& path) {
    const int descriptor = ::openat(base, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0 || errno != EACCES) return descriptor;
    return ::openat(base, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

const OwnFolder* HeldFolders::hold(const fs::path& path, const fs::path& file, const OwnFolder* base) {
    const fs::path named = path.empty() ? fs::path(".") : path;
    const int descriptor = openFolder(base != nullptr ? base->descriptor() : AT_FDCWD, named);
    struct stat status {};
    if (descriptor >= 0 && ::fstat(descriptor, &status) == 0) {
        const std::pair<dev_t, ino_t> identity{status.st_dev, status.st_ino};
        const auto found = folders.find(identity);
        if (found != folders.end()) {
            ::close(descriptor); // the folder is held already
            return &found->second;
        }
        const fs::path shown = base != nullptr ? base->pathOf(path.string()) : path;
        return &folders.emplace(identity, OwnFolder::adopt(descriptor, shown)).first->second;
    }
    const int error = errno;
    if (descriptor >= 0) ::close(descriptor);
    if (noFileLeft(error))
        koTerminal::exitProgram("Could not open the folder of " + koTerminal::escapeControl(file.string()) + ": " + held +
                                " (" + std::to_string(folders.size()) +
                                " held so far), and the process may open no more files " + fileLimitAdvice(error, true));
    errno = error;
    return nullptr;
}

tInputFile SettingsInputs::file(fs::path path, const fs::path& inSettingsFolder) const {
    const fs::path folderPath = inSettingsFolder.parent_path();
    const fs::path name = inSettingsFolder.filename().empty() ? fs::path(".") : inSettingsFolder.filename();
    if (folderPath.empty()) return tInputFile(std::move(path), settings->descriptor(), name);
    auto [at, added] = byPath.try_emplace(folderPath.string(), nullptr);
    if (added) at->second = held->hold(folderPath, path, settings);
    // A folder that cannot be opened: the reading of the file through the settings folder says why.
    if (at->second == nullptr) return tInputFile(std::move(path), settings->descriptor(), inSettingsFolder);
    return tInputFile(std::move(path), at->second->descriptor(), name);
}

tInputFile SettingsInputs::settingsFile(const fs::path& path) const {
    const fs::path name = path.filename();
    return tInputFile(path, settings->descriptor(), name.empty() ? fs::path(".") : name);
}

} // namespace koML
