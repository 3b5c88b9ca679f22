#pragma once

#include <filesystem>
#include <string>

namespace koML {

// Small helpers over folders and file kinds. Reading a file whole is core/FileReading.h, writing
// one whole or not at all is core/AtomicFile.h, and the temporaries that exitProgram removes are
// core/Temporaries.h.

// Creates the folder and every missing ancestor, outermost first. An empty path, or a path at
// which anything exists already (a folder, a file, ...), is left alone. File-system failures are
// raised as std::filesystem::filesystem_error.
void createDirectories(const std::filesystem::path& path);

// Creates a folder that the user names, with every missing ancestor, links followed as in any
// path the user gives. Ends the program, naming the path, when something other than a folder
// stands at it or at an ancestor, in words that say what stands there:
//   "Could not create folder: " + path + ": " + what + " stands there."
// with what "a file", "a symbolic link to nothing", "a symbolic link in a loop of links", "a FIFO",
// ... (fileKindName), and with
// "Could not create folder: " + path + ", errno:" + number when the system refuses it.
void createFolder(const std::filesystem::path& path);

// Removes the file at the path when it is a regular file, links not followed: the one kind of
// entry the program writes and so may delete; anything else is left as it is. A failed removal
// ends the program with "Could not remove file: " + path + ", errno:" + number.
void removeRegularFile(const std::filesystem::path& path);

// A folder's path text and a name joined: "/" is put between them only when the folder is not
// empty and does not end with "/" and the name does not begin with "/"; the folder is never
// dropped, and nothing is made absolute.
std::filesystem::path joinPathText(const std::filesystem::path& folder, const std::string& name);

// How messages name a file that is not a regular file: "a symbolic link", "a folder", "a FIFO",
// "a character device", "a block device", "a socket", or "a special file" for any other kind.
const char* fileKindName(std::filesystem::file_type type);
// The kind of a file by the mode bits that stat gives (st_mode).
std::filesystem::file_type fileType(unsigned mode);

// Whether a failed opening says that the process, or the system, may open no more files.
bool noFileLeft(int error);
// How a message about it ends: "(errno:" + number + "); raise the limit of open files (ulimit -n)",
// then, with fewerFolders, " or give fewer folders", and ".".
std::string fileLimitAdvice(int error, bool fewerFolders);

} // namespace koML
