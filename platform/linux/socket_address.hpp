#pragma once
// The address of a Unix socket in a directory whose path may be of any length. An address holds
// at most 107 bytes of path, so a socket whose full path is longer is named through a descriptor
// of its directory, /proc/self/fd/<n>/<name>, which leads to the same place. The directory stays
// open while the address lives, so the checks made on it and the connect or bind see the same
// directory.
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace varo::platform::linux_host {

class SocketAddress {
  public:
    // Opens the directory (a symbolic link there is not followed). error() is 0 when the address
    // can be used, else the errno of the failure: ENOENT when the directory is missing,
    // ENAMETOOLONG when even the short form does not fit (a name of about 90 bytes).
    SocketAddress(const std::string& directory, const std::string& name);
    ~SocketAddress();
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    int error() const { return error_; }
    int directory() const { return directory_; } // the open directory (O_PATH), or -1
    const std::string& name() const { return name_; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return sizeof(address_); }

  private:
    int directory_ = -1;
    int error_ = 0;
    std::string name_;
    sockaddr_un address_{};
};

} // namespace varo::platform::linux_host
