#pragma once

#include <filesystem>

namespace koML {

// Files and folders whose names the program chooses itself (a grid search's batch folders, tables,
// records and summary, its combined settings and its benchmark copy) are its own, whatever stands
// at their paths. What stands there is judged without following a link at the path itself (the
// folders above it keep the usual meaning of a link) and never opened, so nothing waits on a pipe:
// - at a file's path, a regular file is fit; a link, a pipe, a socket or a device is replaced by
//   the file written there (the link itself, never what it leads to: writers use
//   tExistingTarget::replace); a folder cannot be replaced and is refused before any work;
// - at a folder's path, a folder is fit; anything else (a link, even to a folder, a file, a pipe)
//   is removed and a folder made in its place, so that nothing is ever written through a link.
enum class tOwnKind { file, folder };

enum class tOwnEntry {
    absent,       // nothing stands at the path
    fit,          // what belongs there
    replaceable,  // something else, which the program replaces
    unreplaceable // a folder where a file belongs
};

tOwnEntry judgeOwnEntry(const std::filesystem::path& path, tOwnKind kind);

// Ends the program, naming the path, when what stands there (as judgeOwnEntry judged it) cannot be
// replaced, a folder where a file of the program's own belongs:
//   path + " is a folder, where " + writer + " writes a file of its own; move or remove it."
void refuseUnreplaceable(const std::filesystem::path& path, tOwnEntry entry, const char* writer);

// Makes the path a folder of the program's own (its parent must exist): a folder already there
// stays, anything else is removed first. A failure ends the program with "Could not create folder:
// " + path + ", errno:" + number.
void makeOwnFolder(const std::filesystem::path& path);

// Removes what stands at a file's path of the program's own when it is replaceable (a link, the
// link itself; a pipe, a socket, a device); a regular file, a folder or nothing stays. A failed
// removal ends the program with "Could not remove file: " + path + ", errno:" + number.
void removeReplaceableFile(const std::filesystem::path& path);

} // namespace koML
