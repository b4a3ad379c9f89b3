#pragma once
// The call of the test seam of replaceWithCopy (setCopyChunkHook, files.hpp) after each chunk.
#include <cstdint>

namespace varo::platform::detail {

void afterCopyChunk(std::uint64_t copied);

} // namespace varo::platform::detail
