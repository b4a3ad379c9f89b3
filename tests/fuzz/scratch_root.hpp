#pragma once
// A private Windows root and current directory for a fuzz target's whole run, so the run
// changes nothing else; removed when the process ends.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace varo::fuzz {

inline std::filesystem::path& scratchRoot() {
    static std::filesystem::path root;
    return root;
}

// Called from LLVMFuzzerInitialize; name tells the runs apart in the temporary directory.
inline void useScratchRoot(const std::string& name) {
    scratchRoot() = std::filesystem::temp_directory_path() /
                    ("varo-fuzz-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratchRoot());
    setenv("VARO_WINROOT", scratchRoot().c_str(), 1);
    std::filesystem::current_path(scratchRoot());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(scratchRoot(), ignored);
    });
}

} // namespace varo::fuzz
