#include "starter/file_version.hpp"

#include "platform/files.hpp"

namespace varo::starter {

std::optional<FileStamp> listedStamp(std::string_view path) {
    const auto entries = platform::listDirectory(path);
    if (entries.empty()) {
        return std::nullopt;
    }
    return FileStamp{entries.front().date, entries.front().time};
}

bool isNewer(const FileStamp& master, const FileStamp& workstation) {
    if (master.date != workstation.date) {
        return master.date > workstation.date;
    }
    return master.time > workstation.time;
}

} // namespace varo::starter
