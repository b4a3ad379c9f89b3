#pragma once
// A disk that fills up in the middle of a write: while a file size limit is in force, a write
// that crosses it puts the bytes below the limit into the file and then fails, as a write that
// meets a full disk does.
#include <cstdint>
#include <optional>

namespace varo::test {

// On Linux the object puts a limit on the files of the whole test process for its life (the
// signal that would end the process at the limit is ignored meanwhile). A Windows program cannot
// limit itself: under Wine, tools/wine-file-size-limit sets the limit on the Wine process before
// it starts and passes it in VARO_FILE_SIZE_LIMIT; without it no limit is in force.
class FileSizeLimit {
  public:
    FileSizeLimit();
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // The size in bytes that no file can grow past; empty when no limit is in force.
    std::optional<std::uint64_t> bytes() const { return bytes_; }

  private:
    std::optional<std::uint64_t> bytes_;
};

} // namespace varo::test
