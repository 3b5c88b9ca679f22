#pragma once

#include <filesystem>
#include <vector>

namespace koML {

// The path made absolute against the working directory and normalised, with "." and ".." and the
// symbolic links of its existing parts resolved; parts that do not exist yet are kept as written.
std::filesystem::path resolvedPath(const std::filesystem::path& path);

// True when `path` lies strictly inside `folder` (at any depth); both are compared as given, so
// pass them through resolvedPath first. A trailing separator of the folder makes no difference.
bool liesInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// Ends the program when an output would replace one of the inputs or two outputs are the same
// file, before anything is written. Paths are compared after resolvedPath.
void refuseOverwrites(const std::vector<std::filesystem::path>& inputs,
                      const std::vector<std::filesystem::path>& outputs);

// Ends the program when the output file lies inside the folder (at any depth), before anything
// is written: a command must not write over the files of a model it reads.
void refuseOutputInside(const std::filesystem::path& output, const std::filesystem::path& folder);

} // namespace koML
