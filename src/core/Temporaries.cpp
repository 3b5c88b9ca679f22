#include "core/Temporaries.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace koML {

namespace {

bool isLeftoverTail(std::string_view tail) {
    return !tail.empty() && std::all_of(tail.begin(), tail.end(), [](char c) {
        return c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// The process id of a leftover name (the digits before the first '-' of the rest), or 0.
pid_t leftoverProcess(std::string_view rest) {
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || !isLeftoverTail(rest.substr(dash + 1))) return 0;
    pid_t pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool processIsGone(pid_t pid) { return pid != getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Whether the name is a leftover name of the prefix made by a process that no longer runs.
bool isLeftoverOfGoneProcess(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return false;
    const pid_t pid = leftoverProcess(name.substr(prefix.size()));
    return pid != 0 && processIsGone(pid);
}

// Recursive: a step of placeTemporary releases its temporary while it holds the registry.
// Never destroyed, like the registry: an interrupt may remove the temporaries while the process
// tears down its static objects.
std::recursive_mutex& temporariesMutex() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

// A registered temporary: a path, or a name relative to a folder descriptor (AT_FDCWD for a path).
struct tTemporary {
    int folder;
    std::filesystem::path path;
    bool operator==(const tTemporary&) const = default;
};

std::vector<tTemporary>& temporaries() {
    static auto* entries = new std::vector<tTemporary>;
    return *entries;
}

// Removes a registered temporary. A folder is first renamed to another leftover name of this
// process, so that threads still writing into it make nothing more inside what is being removed:
// their paths no longer lead there (and their failure waits for the registry). A file they were
// making while it was renamed may still appear in it, so the removal is repeated until the
// folder is gone.
void removeTemporary(const tTemporary& temporary) {
    namespace fs = std::filesystem;
    // Only files are registered relative to a folder descriptor.
    if (temporary.folder != AT_FDCWD) {
        ::unlinkat(temporary.folder, temporary.path.c_str(), 0);
        return;
    }
    const fs::path& path = temporary.path;
    std::error_code ignored;
    if (fs::symlink_status(path, ignored).type() != fs::file_type::directory) {
        fs::remove(path, ignored);
        return;
    }
    fs::path removed = path;
    removed += "-removed";
    if (::rename(path.c_str(), removed.c_str()) != 0) removed = path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::remove_all(removed, ignored);
        if (fs::symlink_status(removed, ignored).type() == fs::file_type::not_found) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

std::string leftoverName(std::string_view prefix, std::string_view tail) {
    return std::string(prefix) + std::to_string(getpid()) + "-" + std::string(tail);
}

void removeLeftovers(const std::filesystem::path& folder, std::string_view prefix, std::filesystem::file_type type) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isLeftoverOfGoneProcess(name, prefix)) continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() != type) continue;
        if (type == fs::file_type::directory) fs::remove_all(it->path(), ignored);
        else fs::remove(it->path(), ignored);
    }
}

void removeLeftoverFiles(int folder, std::string_view prefix) {
    const int listed = ::dup(folder);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    // The descriptor is read from the start, whatever an earlier listing left.
    ::rewinddir(entries);
    while (const dirent* entry = ::readdir(entries)) {
        struct stat status {};
        if (!isLeftoverOfGoneProcess(entry->d_name, prefix)) continue;
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

void registerTemporary(int folder, const std::filesystem::path& name) {
    std::lock_guard lock(temporariesMutex());
    temporaries().push_back({folder, name});
}

void releaseTemporary(int folder, const std::filesystem::path& name) {
    std::lock_guard lock(temporariesMutex());
    auto& entries = temporaries();
    const auto found = std::find(entries.begin(), entries.end(), tTemporary{folder, name});
    if (found != entries.end()) entries.erase(found);
}

void registerTemporary(const std::filesystem::path& path) { registerTemporary(AT_FDCWD, path); }

void releaseTemporary(const std::filesystem::path& path) { releaseTemporary(AT_FDCWD, path); }

void placeTemporary(const std::function<void()>& step) {
    std::lock_guard lock(temporariesMutex());
    step();
}

void removeTemporaries() noexcept {
    // Taken for good: the process ends after this, and no step may place a temporary meanwhile.
    temporariesMutex().lock();
    // Newest first: a staging folder's files before the folder.
    for (auto it = temporaries().rbegin(); it != temporaries().rend(); ++it) {
        try {
            removeTemporary(*it);
        } catch (...) {
            // Out of memory while listing a folder: the next run sweeps what is left.
        }
    }
}

} // namespace koML
