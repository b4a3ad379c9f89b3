#include "tests/support/file_size_limit.hpp"

#include <csignal>
#include <sys/resource.h>

namespace varo::test {

namespace {
// Above the 2,000,000 bytes from which the converter switches its log, so that a log that is
// switched can still meet the limit.
constexpr rlim_t limitBytes = 1 << 22;
// The limit is the process's: what it replaced is restored when the object goes.
rlimit previousLimit{};
void (*previousHandler)(int) = SIG_DFL;
} // namespace

FileSizeLimit::FileSizeLimit() {
    // Without this a write past the limit ends the process (SIGXFSZ) instead of failing (EFBIG).
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit limit = previousLimit;
    limit.rlim_cur = limitBytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
        bytes_ = limitBytes;
    }
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);
}

} // namespace varo::test
