#pragma once

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <filesystem>
#include <string_view>

namespace koML {

// Where an AtomicFile is written: an existing folder that earlier runs may have written to, or
// a folder this run has just made (a model being staged), in which no earlier run can have left
// anything to sweep.
enum class tOutputFolder { existing, fresh };

// What an AtomicFile does with a target that exists and is not a regular file: write through it
// (a file the user names), or replace it like a regular file, never following a link (a file the
// program names itself beside the user's data, which the user never chose).
enum class tExistingTarget { writeThrough, replace };

// The whole-or-nothing writer every file the program writes goes through. Output goes to a new
// temporary file in the target's folder; commit() flushes and closes it, checking each step, and
// renames it into place. Any failure (full disk, missing folder, ...) removes the temporary file
// and ends the program with a message, so the previous file at the target stays as it was.
// Destroying an uncommitted AtomicFile (an exception unwound past it) removes the temporary file,
// and so does exitProgram while it is open (core/Temporaries.h).
//
// A target that exists and is not a regular file is written through instead: a symbolic link is
// followed, so the file it leads to is replaced whole and the link stays; a device or a FIFO
// ("/dev/null", a named pipe a reader waits on) is opened and written straight, without a
// temporary file (commit() flushes and closes it). With tExistingTarget::replace, the temporary
// file is renamed onto the target itself, whatever it is: a link is replaced, not followed.
// A folder is refused before anything is written: "Could not create/open file: " + target +
// ", errno:21" (EISDIR).
// Before a temporary file is made in an existing folder, the temporary files of this target that
// earlier runs left behind when they were killed are removed (removeLeftovers).
//
// Messages: "Could not create/open file: " + target + ", errno:" + number when the temporary file
// (or the device) cannot be opened; "Could not write file: " + target + ", errno:" + number when a
// write, flush, close or the final rename fails.
// A file named inside a folder that the program holds open (core/OwnEntries.h), and its path text
// for messages.
struct tFolderEntry {
    int folder;
    std::string name;
    std::filesystem::path shown;
};

class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target, tOutputFolder folder = tOutputFolder::existing,
                        tExistingTarget existing = tExistingTarget::writeThrough);
    // A file of the program's own in a folder it holds open: made, written and renamed into place
    // relative to that folder (wherever it has moved), never through a path resolved again, and
    // replacing whatever stands at the name as tExistingTarget::replace does. A folder that was
    // removed meanwhile ends the program with "Could not create/open file: " + shown +
    // ": its folder was removed while the program wrote in it."
    explicit AtomicFile(const tFolderEntry& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view text);
    void write(const char* data, std::size_t size);
    void put(char c);
    // Flushes, closes and renames the temporary file into place. Call once, after the last write.
    void commit();

    const std::filesystem::path& target() const { return targetPath; }

private:
    [[noreturn]] void fail(const char* what, int error);
    void discard() noexcept;
    void openTemporary(tOutputFolder folder);
    void openStraight();

    std::filesystem::path targetPath;     // as the caller names it, for messages
    int folderDescriptor = AT_FDCWD;      // what the two paths below are relative to
    std::filesystem::path renameTarget;   // where the temporary file is renamed to
    std::filesystem::path temporaryPath;  // empty when writing straight into the target
    std::FILE* file = nullptr;
    bool committed = false;
};

// Ends the program, touching nothing, when an AtomicFile of the target could not make its
// temporary file: it makes and removes one where the AtomicFile would (a missing folder, one
// without write permission, a read-only file system), with the message the AtomicFile would give.
// A target written straight (a device, a FIFO) is opened only when written. Commands call it
// before their work, so a run is not wasted on an output that cannot be written.
void checkWritableTarget(const std::filesystem::path& target);

// Writes the whole text to the file through an AtomicFile.
void writeFileAtomically(const std::filesystem::path& target, std::string_view contents,
                         tExistingTarget existing = tExistingTarget::writeThrough);
void writeFileAtomically(const tFolderEntry& target, std::string_view contents);

} // namespace koML
