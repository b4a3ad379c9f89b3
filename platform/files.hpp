#pragma once
// Files and paths in the Windows path model. Paths are Windows paths held as ANSI text
// ("G:\VARO\KONST.DBF", "..\LOG.TXT", "\\SERVER\SHARE\X"); on Linux they are mapped onto the
// machine as the admin README describes (drive letters through dosdevices/, case-insensitive
// lookup). Failures are reported as results; the code of the last failure of this thread is kept
// as a Windows error code (2 file not found, 3 path not found, 5 access denied, 32 sharing
// violation, 80 file exists, 183 already exists).
#include "platform/date.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::platform {

namespace winerror {
inline constexpr unsigned fileNotFound = 2;
inline constexpr unsigned pathNotFound = 3;
inline constexpr unsigned accessDenied = 5;
inline constexpr unsigned notSameDevice = 17;  // a rename to another drive
inline constexpr unsigned generalFailure = 31; // a device or I/O fault
inline constexpr unsigned sharingViolation = 32;
inline constexpr unsigned lockViolation = 33; // a byte range that another open holds locked
inline constexpr unsigned fileExists = 80;    // creating a new file that exists
inline constexpr unsigned diskFull = 112;
inline constexpr unsigned alreadyExists = 183; // a rename target or a new directory that exists
} // namespace winerror

// The last failure code of a file operation on this thread (0 after a success).
unsigned lastFileError();

// --- Directories -----------------------------------------------------------------------------

char currentDrive(); // upper-case letter of the current directory's drive ('C')
// The current directory without drive letter and without leading backslash ("VARO\PROG"; ""
// in a root directory).
std::string currentDirectory();
bool setCurrentDirectory(std::string_view path);
// The directory of the running program's executable, with a trailing backslash.
std::string programDirectory();
// The Windows directory ("C:\WINDOWS"), where WIN.INI lives.
std::string windowsDirectory();
// Absolute form of a path: drive and directory of the current directory put in front when
// missing, "." and ".." resolved.
std::string absolutePath(std::string_view path);
// The host path that a Windows path maps to (the path itself on Windows).
std::string hostPath(std::string_view path);

// The runtime's default directory and search path ("" when unset). A plain file name (no
// drive, no directory) is looked up in the default directory, else the current directory, and
// then in each directory of the search path (separated by ';').
void setDefaultDirectory(std::string_view directory);
std::string defaultDirectory();
void setSearchPath(std::string_view path);
std::string searchPath();
// The runtime's file-existence test: a name with a drive or directory part is tested as it is;
// a plain name is searched as above. Directories do not count as files.
bool fileLookup(std::string_view name);

// --- Existence, listing and file management ---------------------------------------------------

bool fileExists(std::string_view path); // a plain file, not a directory
bool directoryExists(std::string_view path);

struct DirectoryEntry {
    std::string name; // name as it is stored, without directory
    std::uint64_t size = 0;
    Date date;        // date of the last write
    std::string time; // "hh:mm:ss" of the last write, local time
};
// Files (not directories) matching a name or a pattern with '*' and '?' in its last component,
// compared without regard to case, in the order the directory lists them.
std::vector<DirectoryEntry> listDirectory(std::string_view pattern);

// Copies a file with its date and time of the last write, overwriting an existing target.
bool copyFile(std::string_view from, std::string_view to);
// Puts a copy of a file in place of the target in one step: the copy, with the source's date
// and time of the last write, is made in a temporary file beside the target and then takes the
// target's name. A copy that breaks off (a full disk, a source that goes away) or a target that
// is open elsewhere (32) leaves the target whole as it was, and the temporary file is removed.
// A target that does not exist yet is created.
// A source that changes while it is copied (a writer that ignores our sharing: cp, a copy over
// the share from another machine) is seen by its size and times noted before and after the copy;
// the copy is then thrown away and made again, and after a few attempts the call fails (32) with
// the target as it was. So the target never holds a mix of two versions of the source. Temporary
// files of the same target that copies of processes which no longer run left behind (killed
// half-way) are removed first.
bool replaceWithCopy(std::string_view from, std::string_view to);
// Test seam, never set by the programs: replaceWithCopy calls the hook after each chunk that it
// has written to its temporary file, with the bytes copied so far in this attempt, so that a test
// can change the source in the middle of a copy. An empty function removes the hook.
void setCopyChunkHook(std::function<void(std::uint64_t copied)> hook);
// Renames or moves a file; fails (183) when the target exists. Like erasing, it fails (32) while
// the file is open anywhere.
bool renameFile(std::string_view from, std::string_view to);
bool eraseFile(std::string_view path);
bool makeDirectory(std::string_view path); // fails (183) when it exists

// An environment variable, its name matched without regard to case; empty when unset.
std::optional<std::string> environment(std::string_view name);

// --- Open files ------------------------------------------------------------------------------

enum class Access { read, write, readWrite };
// Sharing as Windows grants it: while a file is open with denyAll, every other open of it fails
// with a sharing violation (32); denyWrite refuses other opens for writing; denyNone refuses
// nothing. Any open file refuses to be renamed or erased.
//
// Linux keeps these rules, with other programs too, through flock() on the open file: denyAll,
// and denyWrite with write access, take the exclusive lock; every other open takes the shared
// lock. So a denyWrite writer there also refuses other readers for as long as it holds the file,
// which is stricter than Windows but never looser.
enum class Share { denyNone, denyWrite, denyAll };

class File {
  public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Opens an existing file. On failure the result is not open and lastFileError() tells why.
    static File open(std::string_view path, Access access, Share share = Share::denyNone);
    // Creates a file, or empties an existing one, with normal attributes, for reading and writing.
    // A file that another open refuses to share is left as it is.
    static File create(std::string_view path, Share share = Share::denyNone);
    // Creates a file that does not exist yet, for reading and writing; fails (80) when it exists.
    static File createNew(std::string_view path, Share share = Share::denyNone);

    bool isOpen() const;
    void close();
    // Moves to an offset from the start, or to the end; returns the new position or -1.
    std::int64_t seek(std::int64_t offset);
    std::int64_t seekEnd();
    // Writes all bytes; returns the count written.
    std::size_t write(std::string_view bytes);
    // Reads up to count bytes; fewer at the end of the file.
    std::string read(std::size_t count);
    // Cuts the file back to length bytes (or extends it with zeros); the position moves to the
    // new end.
    bool truncate(std::uint64_t length);

    // Byte-range locks as Windows file locking knows them: an exclusive lock of length bytes
    // from offset, which may lie far past the end of the file; it never waits. It fails (33)
    // while another open of the file holds an overlapping lock, in another process or in this
    // one. A range is unlocked exactly as it was locked; closing the file releases its locks.
    // Linux takes open-file-description locks (F_OFD_SETLK), which need the file open for
    // writing (else 5); Windows takes LockFileEx.
    bool tryLockRange(std::uint64_t offset, std::uint64_t length);
    bool unlockRange(std::uint64_t offset, std::uint64_t length);

  private:
    std::intptr_t handle_ = -1; // file descriptor on Linux, HANDLE on Windows
};

// The open with retry that every log writer uses: for up to 3 seconds of elapsed time (the steady
// reading of the clock in use), with a pause of a few milliseconds between attempts, open the
// file for reading and writing, creating it when it does not exist (error 2); then append the
// bytes at the end with one write and close.
// The bytes go in whole or not at all: a write that fails or comes up short (a full disk) is cut
// off again, so the file keeps its length from before and the next line never continues a broken
// one. Returns false when the bytes are not in the file: the open found no handle within the 3
// seconds, or the write did not take them all.
//
// The file is held with denyWrite: readers that share writing (viewers) may keep it open, while
// a second writer, which could place its line at the same end offset and overwrite ours, is
// refused until we have closed and retries. A missing file is created as a new file, never
// emptied: when another writer creates it first, the next attempt opens that one.
bool appendWithRetry(std::string_view path, std::string_view bytes);

// The open of appendWithRetry alone, for writers that do more than append (the log switch):
// the open file, or a closed one when the 3 seconds passed without a handle.
File openWithRetry(std::string_view path);
// The append of appendWithRetry alone, to a file that such a writer holds open (with denyWrite,
// so that no other writer's line lies past the end): the bytes go in at the end whole or not at
// all, as above; false when they are not in the file.
bool appendWhole(File& file, std::string_view bytes);

} // namespace varo::platform
