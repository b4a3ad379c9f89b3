#include "platform/common/replace_copy.hpp"

#include "platform/common/file_error.hpp"
#include "platform/files.hpp"

#include <utility>

namespace varo::platform {

namespace {
std::function<void(std::uint64_t)>& chunkHook() {
    static std::function<void(std::uint64_t)> hook;
    return hook;
}
} // namespace

void setCopyChunkHook(std::function<void(std::uint64_t copied)> hook) {
    chunkHook() = std::move(hook);
}

void detail::afterCopyChunk(std::uint64_t copied) {
    if (chunkHook()) {
        chunkHook()(copied);
    }
}

bool detail::copyWhileTheSourceHolds(const std::function<CopyAttempt()>& attempt) {
    constexpr int attempts = 3;
    for (int made = 0; made < attempts; ++made) {
        switch (attempt()) {
        case CopyAttempt::done:
            return true;
        case CopyAttempt::failed:
            return false;
        case CopyAttempt::sourceChanged:
            break;
        }
    }
    return reportFile(false, winerror::sharingViolation);
}

} // namespace varo::platform
