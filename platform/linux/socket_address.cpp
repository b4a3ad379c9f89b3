#include "platform/linux/socket_address.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace varo::platform::linux_host {

SocketAddress::SocketAddress(const std::string& directory, const std::string& name) : name_(name) {
    directory_ = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory_ < 0) {
        error_ = errno;
        return;
    }
    address_.sun_family = AF_UNIX;
    std::string path = directory + "/" + name;
    if (path.size() >= sizeof(address_.sun_path)) {
        path = "/proc/self/fd/" + std::to_string(directory_) + "/" + name;
    }
    if (path.size() >= sizeof(address_.sun_path)) {
        error_ = ENAMETOOLONG;
        return;
    }
    std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
}

SocketAddress::~SocketAddress() {
    if (directory_ >= 0) {
        ::close(directory_);
    }
}

} // namespace varo::platform::linux_host
