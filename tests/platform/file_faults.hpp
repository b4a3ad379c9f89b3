#pragma once
// Faults that the file tests build: a writer that ignores the sharing of the program that holds
// a file open (cp, an admin's copy over the share), and a process that has ended.
#include "platform/files.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>

namespace varo::test {

// Changes the file in a way that its holder can see in its size or times. On Linux every byte is
// rewritten in place, so the file holds a new version of the same size; Windows lets no one write
// a file held without shared writing, so there the time of the last write goes back by another
// day, as a copy with an older date in place would leave it. Each call makes a new version.
void changeHeldFile(const std::filesystem::path& file);

// The id of a process that has ended: a child started and waited for. On Windows its handle stays
// open for the life of the test program, so the id is not given to another process meanwhile.
unsigned long endedProcessId();
// The id of a process that runs: the test program's own.
unsigned long runningProcessId();

// Sets the copy's chunk hook (setCopyChunkHook) for the life of the object.
class ChunkHookScope {
  public:
    explicit ChunkHookScope(std::function<void(std::uint64_t)> hook) {
        platform::setCopyChunkHook(std::move(hook));
    }
    ~ChunkHookScope() { platform::setCopyChunkHook({}); }
    ChunkHookScope(const ChunkHookScope&) = delete;
    ChunkHookScope& operator=(const ChunkHookScope&) = delete;
};

} // namespace varo::test
