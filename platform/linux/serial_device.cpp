/*
 * Maps a Windows serial port name to a Linux device path. It prefers Wine's dosdevices link and
 * falls back to the numbered ttyS device.
 */
#include "platform/linux/serial_device.hpp"

#include "platform/linux/windows_root.hpp"
#include "platform/text.hpp"

#include <string>

namespace varo::platform::linux_host {

namespace {

// "Com1" to "Com9", or "\\.\COMn", without regard to case: the port number, else 0.
unsigned portNumber(std::string_view name) {
    if (name.starts_with("\\\\.\\")) {
        name.remove_prefix(4);
    } else if (name.size() != 4) {
        return 0;
    }
    // Rejects "COM0" and leading zeros such as "COM05". Without the prefix only single digits
    // remain, so "Com10" gives 0 at the size check.
    if (name.size() < 4 || !equalsIgnoreCase(name.substr(0, 3), "COM") || name[3] == '0') {
        return 0;
    }
    unsigned number = 0;
    for (const char digit : name.substr(3)) {
        // Stopping above 100000 keeps number * 10 far from overflow. For example, "\\.\COM12" has
        // its prefix removed and yields 12.
        if (digit < '0' || digit > '9' || number > 100000) {
            return 0;
        }
        number = number * 10 + static_cast<unsigned>(digit - '0');
    }
    return number;
}

} // namespace

std::filesystem::path serialDevicePath(std::string_view portName) {
    const unsigned number = portNumber(portName);
    if (number == 0) {
        return {};
    }
    const auto link = windowsRoot() / "dosdevices" / ("com" + std::to_string(number));
    std::error_code error;
    if (std::filesystem::symlink_status(link, error).type() !=
        std::filesystem::file_type::not_found) {
        return link;
    }
    // COM ports count from 1 and ttyS devices from 0, so COM1 maps to /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(number - 1);
}

} // namespace varo::platform::linux_host
