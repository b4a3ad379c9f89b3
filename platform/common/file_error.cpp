#include "platform/common/file_error.hpp"

#include "platform/files.hpp"

namespace varo::platform {

namespace {
thread_local unsigned lastError = 0;
}

unsigned lastFileError() {
    return lastError;
}

void detail::setLastFileError(unsigned code) {
    lastError = code;
}

} // namespace varo::platform
