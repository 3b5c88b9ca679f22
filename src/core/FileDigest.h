#pragma once

#include <filesystem>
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

} // namespace koML
