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

// Ends the program, before anything is written, when a file the program names itself beside the
// user's data (a header copy, a cleaned copy) exists and is not a regular file, links not
// followed:
//   "Refusing to write " + path + " beside the data file: it exists and is " + fileKindName (a
//   symbolic link, a folder, a FIFO, a character device, ...) + ", not a regular file; remove or
//   rename it and run again."
// Writing through it would change a file the user never named, hang on a pipe or lose the data in
// a device. Such files are then written with tExistingTarget::replace.
void refuseSpecialSideFiles(const std::vector<std::filesystem::path>& files);

// Ends the program when the output file lies inside the folder (at any depth), before anything
// is written: a command must not write over the files of a model it reads.
void refuseOutputInside(const std::filesystem::path& output, const std::filesystem::path& folder);

} // namespace koML
