#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace koML {

// Digests that tell whether a file holds the same bytes as before: XXH3 with 128 bits, written as
// 32 lowercase hexadecimal digits. Not a safeguard against a file made to collide on purpose; a
// file changed by hand, by a program or by a copy always gets another digest in practice.
std::string textDigest(std::string_view text);

// The digest of a regular file's bytes, read once in blocks, or nothing when the path names no
// regular file (a folder, a pipe, a device: they may never end or give other bytes next time) or
// cannot be read. The file is opened without blocking and judged by what was opened, so a named
// pipe never makes the reader wait. A symbolic link is followed, as a user's path is.
std::optional<std::string> fileDigest(const std::filesystem::path& path);

// fileDigest for a run that asks for the digests of the same files again and again (a resumed grid
// search, at every point): a file is read anew only when it may have changed since its digest was
// taken, that is when its identity, size, modification or change time differ, or when it was
// changed so shortly before its digest was taken that a later change could carry the same time
// stamps (file times move in coarse steps). A change time cannot be set back, so a file changed
// and put back is read anew too.
class FileDigests {
public:
    std::optional<std::string> of(const std::filesystem::path& path);

private:
    struct tSeen {
        std::array<std::int64_t, 7> stamp; // identity, size and times of the file read
        std::optional<std::string> digest;
    };
    std::map<std::string, tSeen> seen; // by path text
};

} // namespace koML
