#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace koML {

// Creates the folder and every missing ancestor, outermost first. An empty path, or a path at
// which anything exists already (a folder, a file, ...), is left alone. File-system failures are
// raised as std::filesystem::filesystem_error.
void createDirectories(const std::filesystem::path& path);

// The whole file as text. Ends the program with "Could not open file: " + path when it cannot be
// opened and "Could not read file: " + path when reading fails part-way, so a file is never taken
// for its first part. A folder is refused as refuseFolder says.
std::string readWholeFile(const std::filesystem::path& path);

// Ends the program with "Could not open file: " + path + ": it is a folder, not a file." when the
// path names a folder: opening one for reading succeeds, and its empty read would otherwise be
// taken for an empty file.
void refuseFolder(const std::filesystem::path& path);

// How messages name a file that is not a regular file: "a symbolic link", "a folder", "a FIFO",
// "a character device", "a block device", "a socket", or "a special file" for any other kind.
const char* fileKindName(std::filesystem::file_type type);

// The text without a UTF-8 byte-order mark at its start (editors on Windows write one), so that
// the first header name or JSON token reads as written.
std::string_view withoutByteOrderMark(std::string_view text);
// The same in place: removes a byte-order mark at the start of the text.
void eraseByteOrderMark(std::string& text);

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
// and so does exitProgram while it is open (registerTemporary).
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
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target, tOutputFolder folder = tOutputFolder::existing,
                        tExistingTarget existing = tExistingTarget::writeThrough);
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
    std::filesystem::path renameTarget;   // where the temporary file is renamed to
    std::filesystem::path temporaryPath;  // empty when writing straight into the target
    std::FILE* file = nullptr;
    bool committed = false;
};

// Temporary files and staging folders that this process is writing. exitProgram removes every
// one still registered before the process ends, so that a fatal error on any thread (a failed
// write, a refused row, an exhausted memory) leaves nothing half-written behind. A path is
// registered once it exists and released once it is renamed into place or removed.
void registerTemporary(const std::filesystem::path& path);
void releaseTemporary(const std::filesystem::path& path);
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

// Ends the program, touching nothing, when an AtomicFile of the target could not make its
// temporary file: it makes and removes one where the AtomicFile would (a missing folder, one
// without write permission, a read-only file system), with the message the AtomicFile would give.
// A target written straight (a device, a FIFO) is opened only when written. Commands call it
// before their work, so a run is not wasted on an output that cannot be written.
void checkWritableTarget(const std::filesystem::path& target);

// Writes the whole text to the file through an AtomicFile.
void writeFileAtomically(const std::filesystem::path& target, std::string_view contents);

} // namespace koML
