#pragma once
// Which device a Windows port name opens on Linux.
#include <filesystem>
#include <string_view>

namespace varo::platform::linux_host {

// For "Com1" to "Com9" or "\\.\COMn" (without regard to case): the link dosdevices/comN below
// the Windows root when it exists (whatever it points to), else /dev/ttyS(N-1), as Wine maps
// them. Empty for a name that is no port name.
std::filesystem::path serialDevicePath(std::string_view portName);

} // namespace varo::platform::linux_host
