#pragma once

#include <filesystem>

namespace koML {

// What holdFolderLock found.
enum class tFolderLock {
    held,       // this process holds the folder's lock from now until it ends
    busy,       // another process holds it
    unavailable // no folder could be opened at the path
};

// Takes an exclusive lock on the folder and holds it for the rest of the process: the system
// releases it when the process ends, however it ends (a kill included), so no lock is ever left
// behind. The lock belongs to the folder itself, not to its path, so every spelling of the folder
// (relative, absolute, through a link) meets it. A folder this process holds already is held once
// more without waiting on itself. Never waits: another process's lock answers busy at once.
tFolderLock holdFolderLock(const std::filesystem::path& folder);

} // namespace koML
