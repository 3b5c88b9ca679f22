#pragma once

#include <filesystem>
#include <string>

namespace koPrep {

// The header copy of a headerless data file: beside it, its stem followed by
// "-w-header.csv" ('dir/data.csv' gives 'dir/data-w-header.csv').
std::filesystem::path headerCopyPath(const std::filesystem::path& dataFile);

// The cleaned copy of a file: beside it, "clean-" followed by its file name
// ('data/train.csv' gives 'data/clean-train.csv').
std::filesystem::path cleanCopyPath(const std::filesystem::path& file);

// The folder part of a path as it is shown in progress lines: the text of the parent
// path, or "the current directory" when there is none.
std::string folderText(const std::filesystem::path& folder);

} // namespace koPrep

// The path that leads from the folder of `base` to `target`. Both are made absolute and
// normalised first (".", ".." and symbolic links of existing parts resolved), so that the
// result joined to the base's folder names the target however either path was written.
std::filesystem::path relativePathTo(const std::filesystem::path& target, const std::filesystem::path& base);
