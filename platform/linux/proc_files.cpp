#include "platform/linux/proc_files.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace varo::platform::linux_host {

std::optional<std::uint64_t> processStartTime(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) {
        return std::nullopt;
    }
    // The command name (field 2) is in parentheses and may hold blanks and parentheses itself;
    // the fields after the last ')' start with the state (field 3). The start time is field 22.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X") {
        return std::nullopt;
    }
    std::string skipped;
    for (int field = 4; field < 22 && fields >> skipped; ++field) {
    }
    std::uint64_t startTime = 0;
    if (!(fields >> startTime)) {
        return std::nullopt;
    }
    return startTime;
}

std::optional<std::uint64_t> procKilobytes(const char* file, std::string_view name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == ':') {
            std::istringstream value(line.substr(name.size() + 1));
            std::uint64_t kilobytes = 0;
            if (value >> kilobytes) {
                return kilobytes * 1024;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool userHasOpenFilesBelow(const std::filesystem::path& directory) {
    namespace fs = std::filesystem;
    const uid_t user = ::getuid();
    std::error_code error;
    for (fs::directory_iterator process("/proc", error), end; !error && process != end;
         process.increment(error)) {
        const std::string name = process->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(),
                                         [](unsigned char c) { return std::isdigit(c) != 0; })) {
            continue;
        }
        struct stat owner {};
        if (::stat(process->path().c_str(), &owner) != 0 || owner.st_uid != user) {
            continue;
        }
        std::error_code fdError;
        for (fs::directory_iterator fd(process->path() / "fd", fdError); !fdError && fd != end;
             fd.increment(fdError)) {
            std::error_code linkError;
            const fs::path file = fs::read_symlink(fd->path(), linkError);
            if (linkError) {
                continue;
            }
            const auto [dirEnd, fileEnd] =
                std::mismatch(directory.begin(), directory.end(), file.begin(), file.end());
            if (dirEnd == directory.end()) {
                return true;
            }
        }
    }
    return false;
}

} // namespace varo::platform::linux_host
