#include "platform/common/copy_chunk_hook.hpp"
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

} // namespace varo::platform
