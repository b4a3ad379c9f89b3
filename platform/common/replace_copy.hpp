#pragma once
// What the Linux and the Windows replaceWithCopy share: the call of the test seam
// (setCopyChunkHook, files.hpp) after each chunk, and the attempts at a copy whose source may be
// written meanwhile.
#include <cstdint>
#include <functional>

namespace varo::platform::detail {

void afterCopyChunk(std::uint64_t copied);

// How one attempt at the copy ended: in place, failed (lastFileError() set), or thrown away
// because its source changed while it was copied.
enum class CopyAttempt { done, failed, sourceChanged };

// Makes attempts until one is done (true) or fails (false). A source that changed during each
// of a few attempts is being written while we copy it: false with 32, the target as it was.
bool copyWhileTheSourceHolds(const std::function<CopyAttempt()>& attempt);

} // namespace varo::platform::detail
