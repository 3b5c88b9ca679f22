#pragma once

namespace koML {

// What holdFolderLock found.
enum class tFolderLock {
    held,       // this process holds the folder's lock from now until it ends
    busy,       // another process holds it
    unavailable // the descriptor holds no folder that can be locked
};

// Takes an exclusive lock on the folder open at the descriptor, held as long as the descriptor
// stays open (the caller keeps it open for as long as it needs the lock): the system releases it
// when the descriptor is closed or the process ends, however it ends (a kill included), so no lock
// is ever left behind. The lock takes no descriptor of its own. It belongs to the folder itself,
// not to a path, so every spelling of the folder (relative, absolute, through a link) meets it,
// and so does the folder after it was moved. A folder this process holds already is held once
// more without waiting on itself. Never waits: another process's lock answers busy at once.
tFolderLock holdFolderLock(int folder);

} // namespace koML
