#pragma once
// Waiting, within a bound, for a file that a started program writes. The bound is only reached
// by a program that hangs: under Wine on a loaded machine a start alone can take many seconds.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

// Waiting for the content of a file that a started program writes whole under another name and
// then renames into place. Under Wine the new name can show before the renaming program has let
// go of the file, and a read at that moment finds nothing; so this waits for content, not for the
// name. Returns "" when the bound passes.
inline std::string waitForFileContent(const std::filesystem::path& path,
                                      std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        if (in) {
            content << in.rdbuf();
        }
        if (!content.str().empty() || std::chrono::steady_clock::now() > deadline) {
            return content.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace varo::test
