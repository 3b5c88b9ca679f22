/*
 * Takes a non-blocking exclusive flock on a folder's descriptor, retrying when a signal interrupts
 * it. The folder's device and inode go into a process-wide list, so a later request for the same
 * folder answers held without locking again.
 */
#include "core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace koML {

namespace {

// The folders this process has locked, by device and inode.
std::vector<std::pair<dev_t, ino_t>>& heldFolders() {
    static std::vector<std::pair<dev_t, ino_t>> folders;
    return folders;
}

} // namespace

tFolderLock holdFolderLock(int folder) {
    struct stat status {};
    if (folder < 0 || ::fstat(folder, &status) != 0) return tFolderLock::unavailable;
    const std::pair<dev_t, ino_t> identity{status.st_dev, status.st_ino};
    // Checked before flock because a lock taken through another open of the folder would conflict
    // with this process's own lock.
    for (const auto& held : heldFolders())
        if (held == identity) return tFolderLock::held;
    int locked;
    do {
        locked = ::flock(folder, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    // EWOULDBLOCK means another holder; any other error answers unavailable.
    if (locked != 0) return errno == EWOULDBLOCK ? tFolderLock::busy : tFolderLock::unavailable;
    heldFolders().push_back(identity);
    return tFolderLock::held;
}

} // namespace koML
