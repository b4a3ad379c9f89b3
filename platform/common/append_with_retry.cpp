#include "platform/clock.hpp"
#include "platform/common/file_error.hpp"
#include "platform/files.hpp"

#include <chrono>

namespace varo::platform {

namespace {
constexpr std::chrono::seconds retryTime{3};
// Between two attempts: the holder of the file gets the processor, and the wait costs none.
constexpr std::chrono::milliseconds retryPause{5};
constexpr Share logSharing = Share::denyWrite; // why: see the header
} // namespace

File openWithRetry(std::string_view path) {
    Clock& timer = clock();
    const auto start = timer.steady();
    for (;;) {
        File file = File::open(path, Access::readWrite, logSharing);
        if (!file.isOpen() && lastFileError() == winerror::fileNotFound) {
            file = File::createNew(path, logSharing);
        }
        if (file.isOpen() || timer.steady() - start >= retryTime) {
            return file;
        }
        timer.sleep(retryPause);
    }
}

bool appendWithRetry(std::string_view path, std::string_view bytes) {
    File file = openWithRetry(path);
    return file.isOpen() && appendWhole(file, bytes);
}

bool appendWhole(File& file, std::string_view bytes) {
    const std::int64_t end = file.seekEnd();
    if (end < 0) {
        return false; // writing where the file is would overwrite it
    }
    if (file.write(bytes) == bytes.size()) {
        return true;
    }
    // What a short write left is cut off again: the file keeps only whole lines. The caller holds
    // the file against other writers, so nothing of theirs lies past the old end. lastFileError()
    // keeps telling why the write failed.
    const unsigned writeError = lastFileError();
    file.truncate(static_cast<std::uint64_t>(end));
    detail::setLastFileError(writeError);
    return false;
}

} // namespace varo::platform
