#pragma once
// Waiting, within a bound, for a file that a started program writes. The bound is only reached
// by a program that hangs: under Wine on a loaded machine a start alone can take many seconds.
#include <chrono>
#include <filesystem>
#include <thread>

namespace varo::test {

inline bool waitForFile(const std::filesystem::path& path,
                        std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::error_code error;
    while (!std::filesystem::exists(path, error)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace varo::test
