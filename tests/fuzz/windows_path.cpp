// Windows paths come from INI files and the registry: any text must map without a crash, and
// the absolute form of an absolute path is that path again.
#include "platform/files.hpp"
#include "tests/fuzz/scratch_root.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    varo::fuzz::useScratchRoot("path");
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
