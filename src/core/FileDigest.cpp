#include "core/FileDigest.h"

#include "core/FileReading.h"

#include <cerrno>
#include <unistd.h>
#include <xxhash.h>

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

} // namespace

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
