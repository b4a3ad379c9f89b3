#include "platform/clock.hpp"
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
    if (!file.isOpen()) {
        return false;
    }
    file.seekEnd();
    file.write(bytes);
    file.close();
    return true;
}

} // namespace varo::platform
