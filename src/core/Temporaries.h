#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace koML {

// Temporary files and staging folders that this process is writing. exitProgram removes every
// one still registered before the process ends, so that a fatal error on any thread (a failed
// write, a refused row, an exhausted memory) leaves nothing half-written behind. A path is
// registered once it exists and released once it is renamed into place or removed.
void registerTemporary(const std::filesystem::path& path);
void releaseTemporary(const std::filesystem::path& path);
// The same for a temporary file named relative to a folder descriptor (core/OwnEntries.h), which
// the caller keeps open while it is registered: it is removed relative to that folder, wherever
// the folder has moved. AT_FDCWD stands for the working directory, as for the path forms.
void registerTemporary(int folder, const std::filesystem::path& name);
void releaseTemporary(int folder, const std::filesystem::path& name);
// Runs `step` (the making and registering of a temporary, or a rename that puts a registered
// temporary in place and its release) so that removeTemporaries never runs in the middle of it:
// a fatal error or an interrupt on another thread removes the temporaries either after the step
// or before it, and then the step never runs (the process is ending). The step may throw, but must not end the program: exitProgram waits for the registry,
// and another thread may be ending the program already, waiting for the step.
void placeTemporary(const std::function<void()>& step);
// Removes the registered files and folders and holds the registry until the process ends, so
// that nothing is placed any more; never throws. Called by exitProgram and on an interrupt
// (core/Interrupts.h). A folder is renamed aside before it is removed, so that threads still
// writing into it cannot leave anything behind.
void removeTemporaries() noexcept;

// The hidden names of this process's temporary files and staging folders: prefix + process id +
// "-" + a unique tail, so that a later run can tell its own leftovers from anything else.
std::string leftoverName(std::string_view prefix, std::string_view tail);

// Removes the entries of `folder` named leftoverName(prefix, tail) by a process that no longer
// runs (a run killed while writing), when they are of the given type (regular files, or folders
// removed with their contents). Nothing else is touched; failures are ignored.
void removeLeftovers(const std::filesystem::path& folder, std::string_view prefix, std::filesystem::file_type type);
// The same for the regular files of a folder descriptor, listed and removed relative to it.
void removeLeftoverFiles(int folder, std::string_view prefix);

} // namespace koML
