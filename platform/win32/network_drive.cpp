#include "platform/network_drive.hpp"

#include <windows.h>
#include <winnetwk.h>

namespace varo::platform::network {

unsigned queryConnection(std::string_view drive, std::string& remoteName) {
    const std::string local(drive);
    char buffer[512] = {};
    DWORD length = sizeof buffer;
    const DWORD result = WNetGetConnectionA(local.c_str(), buffer, &length);
    remoteName = result == NO_ERROR ? std::string(buffer) : std::string();
    return result;
}

unsigned addConnection(std::string_view drive, std::string_view remoteName) {
    std::string local(drive);
    std::string remote(remoteName);
    NETRESOURCEA request{};
    request.dwScope = RESOURCE_CONNECTED;
    request.dwType = RESOURCETYPE_ANY;
    request.dwDisplayType = 0;
    request.dwUsage = 0;
    request.lpLocalName = local.data();
    request.lpRemoteName = remote.data();
    request.lpComment = nullptr;
    request.lpProvider = nullptr;
    return WNetAddConnection2A(&request, nullptr, nullptr, 0);
}

unsigned cancelConnection(std::string_view drive, bool force) {
    const std::string local(drive);
    return WNetCancelConnection2A(local.c_str(), 0, force ? TRUE : FALSE);
}

} // namespace varo::platform::network
