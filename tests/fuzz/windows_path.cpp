// Windows paths come from INI files and the registry: any text must map without a crash, and
// the absolute form of an absolute path is that path again.
#include "platform/files.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
std::filesystem::path scratch;
void removeScratch() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(scratch, ignored);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A private Windows root and current directory, so the run changes nothing else.
    scratch =
        std::filesystem::temp_directory_path() / ("varo-fuzz-path-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    setenv("VARO_WINROOT", scratch.c_str(), 1);
    std::filesystem::current_path(scratch);
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path(reinterpret_cast<const char*>(data), size);
    if (path.find('\0') != std::string::npos) {
        return 0;
    }
    const std::string absolute = varo::platform::absolutePath(path);
    if (varo::platform::absolutePath(absolute) != absolute) {
        std::abort();
    }
    (void)varo::platform::hostPath(path);
    (void)varo::platform::fileLookup(path);
    return 0;
}
