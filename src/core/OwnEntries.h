#pragma once

#include "core/AtomicFile.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace koML {

// Files and folders whose names the program chooses itself (a grid search's batch folders, tables,
// records and summary, its combined settings and its benchmark copy) are its own, whatever stands
// at their paths. What stands there is judged without following a link at the path itself (the
// folders above it keep the usual meaning of a link) and never opened, so nothing waits on a pipe:
// - at a file's path, a regular file is fit; a link, a pipe, a socket or a device is replaced by
//   the file written there (the link itself, never what it leads to); a folder cannot be replaced
//   and is refused before any work;
// - at a folder's path, a folder is fit; anything else (a link, even to a folder, a file, a pipe)
//   is removed and a folder made in its place, so that nothing is ever written through a link.
enum class tOwnKind { file, folder };

enum class tOwnEntry {
    absent,       // nothing stands at the path
    fit,          // what belongs there
    replaceable,  // something else, which the program replaces
    unreplaceable // a folder where a file belongs
};

// What stands at the path (the checks made before any work).
tOwnEntry judgeOwnEntry(const std::filesystem::path& path, tOwnKind kind);

// Ends the program, naming the path, when what stands there (as judgeOwnEntry judged it) cannot be
// replaced, a folder where a file of the program's own belongs:
//   path + " is a folder, where " + writer + " writes a file of its own; move or remove it."
void refuseUnreplaceable(const std::filesystem::path& path, tOwnEntry entry, const char* writer);

// A folder opened once, in which the program judges, makes, writes, reads and removes its own
// entries by name, relative to the open folder (the openat family, never following a link at a
// name). Its entries are therefore never reached through a path resolved again: a folder moved
// while the program works keeps receiving its writes, and nothing lands in a folder that took its
// name or behind a link planted in its place. A folder removed meanwhile ends the program at the
// next write, naming the file (core/AtomicFile.h). Copies share one descriptor, closed with the
// last of them.
//
// Failures end the program: "Could not open folder: " + path + ", errno:" + number (for a process
// that may open no more files: "Could not open folder: " + path + ": the process may open no more
// files (errno:" + number + "); raise the limit of open files (ulimit -n).");
// "Could not create folder: " + path + ", errno:" + number; "Could not remove file: " + path +
// ", errno:" + number, each path the folder's path text joined with the name.
class OwnFolder {
public:
    // The folder at a path that the user names, or that the program has just made there: a link
    // to a folder is followed, as in any path the user gives.
    static OwnFolder open(const std::filesystem::path& path);
    // The same, or nothing (errno set) when the folder cannot be opened.
    static std::optional<OwnFolder> tryOpen(const std::filesystem::path& path);
    // The folder open at a descriptor, which it owns from now on; `shown` is its path text.
    static OwnFolder adopt(int descriptor, std::filesystem::path shown) { return OwnFolder(descriptor, std::move(shown)); }

    // The folder of the program's own called `name` in this one: a folder there stays, anything
    // else is removed first and a folder made; it is opened without following a link.
    OwnFolder ownFolder(const std::string& name) const;
    // The folder called `name` in this one when a real folder stands there (no link followed).
    std::optional<OwnFolder> existingFolder(const std::string& name) const;

    tOwnEntry judge(const std::string& name, tOwnKind kind) const;
    // A file of the program's own at the name, for a whole-or-nothing write that replaces
    // whatever stands there (AtomicFile, writeFileAtomically, writeJsonPretty).
    tFolderEntry file(const std::string& name) const;
    // The text of a regular file at the name; nothing for a link, a pipe or anything else, which
    // is never opened in a way that waits.
    std::optional<std::string> regularFileText(const std::string& name) const;
    // Removes what stands at a file's name when it is a regular file (the one kind the program
    // writes), or, with removeReplaceable, when it is replaceable (a link, a pipe, a socket, a
    // device); anything else stays.
    void removeRegularFile(const std::string& name) const;
    void removeReplaceable(const std::string& name) const;

    int descriptor() const { return *held; }
    // The folder's path text as it was named, and an entry's, for messages and records.
    const std::filesystem::path& path() const { return shown; }
    std::filesystem::path pathOf(const std::string& name) const;

private:
    OwnFolder(int descriptor, std::filesystem::path shown);
    void removeEntry(const std::string& name) const;

    std::shared_ptr<const int> held;
    std::filesystem::path shown;
};

} // namespace koML
