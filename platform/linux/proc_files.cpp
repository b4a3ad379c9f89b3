#include "platform/linux/proc_files.hpp"

#include <fstream>
#include <sstream>
#include <string>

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

} // namespace varo::platform::linux_host
