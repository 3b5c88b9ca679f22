#include "core/FileDigest.h"

#include "core/FileReading.h"

#include <cerrno>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace koML {

namespace {

std::string hexText(XXH128_hash_t hash) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * sizeof(canonical.digest));
    for (unsigned char byte : canonical.digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

struct tStateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// Closes the descriptor however the reading ends.
struct tDescriptor {
    int fd;
    ~tDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// What tells a file's contents apart without reading them (links followed): its device, inode,
// size, and modification and change times in seconds and nanoseconds.
using tStamp = std::array<std::int64_t, 7>;

std::optional<tStamp> stampOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return tStamp{static_cast<std::int64_t>(status.st_dev), static_cast<std::int64_t>(status.st_ino),
                  status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_ctim.tv_sec,
                  status.st_ctim.tv_nsec};
}

// File times are taken from a clock that moves in steps of a few milliseconds (whole seconds on
// some file systems): a file whose times lie this close to the moment its digest was taken may
// change again without new times.
constexpr time_t unsettledSeconds = 2;

bool settledBefore(const tStamp& stamp, const timespec& taken) {
    // Compared on the side of the clock, so that no file time, however far off, can overflow.
    return std::max(stamp[3], stamp[5]) < taken.tv_sec - unsettledSeconds;
}

} // namespace

std::optional<std::string> FileDigests::of(const std::filesystem::path& path) {
    const std::optional<tStamp> before = stampOf(path);
    if (!before) return std::nullopt;
    const auto known = seen.find(path.string());
    if (known != seen.end() && known->second.stamp == *before) return known->second.digest;
    timespec taken {};
    ::clock_gettime(CLOCK_REALTIME, &taken);
    std::optional<std::string> digest = fileDigest(path);
    const std::optional<tStamp> after = stampOf(path);
    // Kept only for a file that did not change while it was read and whose times are settled.
    if (after == before && settledBefore(*before, taken))
        seen.insert_or_assign(path.string(), tSeen{*before, digest});
    else seen.erase(path.string());
    return digest;
}

std::string textDigest(std::string_view text) { return hexText(XXH3_128bits(text.data(), text.size())); }

std::optional<std::string> fileDigest(const std::filesystem::path& path) {
    const tDescriptor file{openRegularFile(path, tLinks::follow)};
    if (file.fd < 0) return std::nullopt;
    const std::unique_ptr<XXH3_state_t, tStateDeleter> state(XXH3_createState());
    if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) return std::nullopt;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        XXH3_128bits_update(state.get(), buffer.data(), static_cast<std::size_t>(got));
    }
    return hexText(XXH3_128bits_digest(state.get()));
}

} // namespace koML
