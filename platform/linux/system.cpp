#include "platform/system.hpp"

#include "platform/linux/proc_files.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <climits>
#include <malloc.h>
#include <unistd.h>

namespace varo::platform {

namespace {
constexpr std::size_t maxComputerNameLength = 15;
}

std::uint64_t memoryStatistic(int which) {
    using linux_host::procKilobytes;
    switch (which) {
    case 0:
        return procKilobytes("/proc/meminfo", "MemAvailable").value_or(0);
    case 1:
        return procKilobytes("/proc/self/status", "VmRSS").value_or(0);
    case 2:
        return mallinfo2().fordblks; // free bytes in the C heap
    case 3:
        return procKilobytes("/proc/self/status", "VmHWM").value_or(0);
    case 100: {
        const auto total = procKilobytes("/proc/meminfo", "MemTotal").value_or(0);
        const auto available = procKilobytes("/proc/meminfo", "MemAvailable").value_or(0);
        return total == 0 ? 0 : available * 100 / total;
    }
    default:
        return 0;
    }
}

// In the form Windows gives its computer name, so that stations of both kinds sharing a log
// look alike: the host name's first label, upper case, at most 15 characters.
std::string networkName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    const std::string_view host = name;
    return upper(host.substr(0, std::min(host.find('.'), maxComputerNameLength)));
}

} // namespace varo::platform
