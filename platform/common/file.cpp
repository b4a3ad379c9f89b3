#include "platform/files.hpp"

#include <utility>

namespace varo::platform {

// Ownership of the handle; opening, reading and writing are each platform's own.
File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

File::~File() {
    close();
}

} // namespace varo::platform
