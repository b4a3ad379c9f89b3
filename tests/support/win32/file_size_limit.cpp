#include "tests/support/file_size_limit.hpp"

#include <cstdlib>
#include <string>

namespace varo::test {

FileSizeLimit::FileSizeLimit() {
    if (const char* limit = std::getenv("VARO_FILE_SIZE_LIMIT"); limit && *limit) {
        bytes_ = std::stoull(limit);
    }
}

FileSizeLimit::~FileSizeLimit() = default;

} // namespace varo::test
