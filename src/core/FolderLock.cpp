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

// The folders this process holds, by device and inode; their descriptors stay open (and so the
// locks held) until the process ends.
std::vector<std::pair<dev_t, ino_t>>& heldFolders() {
    static std::vector<std::pair<dev_t, ino_t>> folders;
    return folders;
}

} // namespace

tFolderLock holdFolderLock(int folder) {
    const int fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    struct stat status {};
    if (fd < 0) return tFolderLock::unavailable;
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return tFolderLock::unavailable;
    }
    const std::pair<dev_t, ino_t> identity{status.st_dev, status.st_ino};
    for (const auto& held : heldFolders()) {
        if (held == identity) {
            ::close(fd);
            return tFolderLock::held;
        }
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? tFolderLock::busy : tFolderLock::unavailable;
    }
    heldFolders().push_back(identity);
    return tFolderLock::held;
}

} // namespace koML
