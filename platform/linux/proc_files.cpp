#include "platform/linux/proc_files.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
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

namespace {

namespace fs = std::filesystem;

bool isProcessEntry(const fs::path& entry) {
    const std::string name = entry.filename().string();
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Calls found for each descriptor of a process which wanted accepts (its /proc entry and the
// descriptor's entry below fd/) until found answers true; true then. Processes and descriptors
// that end meanwhile, or whose open files cannot be read, are passed over.
bool anyOpenFile(
    const std::function<bool(const fs::path& process)>& wanted,
    const std::function<bool(const fs::path& process, const fs::path& descriptor)>& found) {
    std::error_code error;
    for (fs::directory_iterator process("/proc", error), end; !error && process != end;
         process.increment(error)) {
        if (!isProcessEntry(process->path()) || !wanted(process->path())) {
            continue;
        }
        std::error_code fdError;
        for (fs::directory_iterator fd(process->path() / "fd", fdError); !fdError && fd != end;
             fd.increment(fdError)) {
            if (found(process->path(), fd->path())) {
                return true;
            }
        }
    }
    return false;
}

// The open(2) flags of a descriptor as its fdinfo/ entry tells them (an octal "flags:" line).
std::optional<unsigned long> openFlags(const fs::path& process, const fs::path& descriptor) {
    std::ifstream info(process / "fdinfo" / descriptor.filename());
    std::string line;
    constexpr std::string_view key = "flags:";
    while (std::getline(info, line)) {
        if (line.starts_with(key)) {
            const std::string value = line.substr(key.size());
            char* rest = nullptr;
            const unsigned long flags = std::strtoul(value.c_str(), &rest, 8);
            if (rest == value.c_str()) {
                return std::nullopt;
            }
            return flags;
        }
    }
    return std::nullopt;
}

} // namespace

bool userHasOpenFilesBelow(const fs::path& directory) {
    const uid_t user = ::getuid();
    return anyOpenFile(
        [user](const fs::path& process) {
            struct stat owner {};
            return ::stat(process.c_str(), &owner) == 0 && owner.st_uid == user;
        },
        [&directory](const fs::path&, const fs::path& descriptor) {
            std::error_code linkError;
            const fs::path file = fs::read_symlink(descriptor, linkError);
            if (linkError) {
                return false;
            }
            const auto [dirEnd, fileEnd] =
                std::mismatch(directory.begin(), directory.end(), file.begin(), file.end());
            return dirEnd == directory.end();
        });
}

bool openForWritingOnThisHost(int descriptor) {
    // The file is recognised by its device and inode, so a writer that reached it by another
    // name (a hard link, a bind mount) counts too.
    struct stat ours {};
    if (::fstat(descriptor, &ours) != 0) {
        return false;
    }
    return anyOpenFile([](const fs::path&) { return true; },
                       [&ours](const fs::path& process, const fs::path& fd) {
                           struct stat theirs {};
                           if (::stat(fd.c_str(), &theirs) != 0 || theirs.st_dev != ours.st_dev ||
                               theirs.st_ino != ours.st_ino) {
                               return false;
                           }
                           const auto flags = openFlags(process, fd);
                           return flags && (*flags & O_ACCMODE) != O_RDONLY;
                       });
}

} // namespace varo::platform::linux_host
