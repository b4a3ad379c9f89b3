#pragma once
// Opening host files with the Windows rules of the layer: sharing through flock(), Windows
// error codes through lastFileError().
#include "platform/files.hpp"

#include <filesystem>
#include <sys/types.h>

namespace varo::platform::linux_host {

// The Windows code for an errno of an operation on host; a missing entry is "file not found"
// (2) when its directory exists, else "path not found" (3).
unsigned windowsError(int error, const std::filesystem::path& host);

// Opens a host file that must be a regular file (open(2) flags and mode). A FIFO, a device or a
// socket in a file's place would make a plain open or the reads after it wait forever, or never
// end; so the open does not wait, and what is not a regular file is refused as a file that may
// not be read (EACCES; EISDIR for a directory). The descriptor, in blocking mode, or -1 with
// errno set.
int openRegularFile(const std::filesystem::path& host, int flags, mode_t mode = 0666);

enum class Disposition { openExisting, createAlways, createNew };

// Opens a host file, takes the lock that its sharing asks for and only then empties it
// (createAlways), so a file that another open refuses to share is never touched. What is not a
// regular file, a directory or a FIFO, is refused (5). Returns the descriptor, or -1 with
// lastFileError() set.
int openHostFile(const std::filesystem::path& host, Access access, Share share,
                 Disposition disposition);

// Holds a file exclusively while it is renamed or erased, so that, as on Windows, an open file
// refuses these and no open slips in between. A file that cannot be opened to look counts as
// free: the operation that follows reports its own failure.
class ExclusiveHold {
  public:
    explicit ExclusiveHold(const std::filesystem::path& host);
    ~ExclusiveHold();
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;
    bool refused() const { return refused_; } // another open holds the file

  private:
    int descriptor_ = -1;
    bool refused_ = false;
};

} // namespace varo::platform::linux_host
