// The settings store on Linux: one text file under the Windows root (format in settings_file.hpp).
// Readers take the file as it is: it is only ever replaced whole. A writer holds an exclusive
// lock on a lock file beside it while it reads the file afresh, changes its value and replaces
// the file, so two programs writing at the same time lose nothing.
#include "platform/settings.hpp"

#include "platform/linux/replace_file.hpp"
#include "platform/linux/settings_file.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/text.hpp"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace varo::platform {

namespace {

namespace fs = std::filesystem;
using linux_host::SettingsFile;

fs::path storeFile() {
    return linux_host::windowsRoot() / "settings.reg";
}

// Writers wait this long for each other; a writer never holds the lock for more than one
// rewrite of the file, and the lock ends with its process.
constexpr std::chrono::seconds lockPatience{10};

class StoreLock {
  public:
    StoreLock()
        : fd_(::open((storeFile().string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                     0666)) {
        const auto deadline = std::chrono::steady_clock::now() + lockPatience;
        while (fd_ >= 0 && !(held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0) &&
               (errno == EWOULDBLOCK || errno == EINTR) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) {
            ::close(fd_); // releases the lock
        }
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
};

std::optional<SettingsFile::Value> lookup(std::string_view subkey, std::string_view name) {
    const auto bytes = linux_host::readWholeFile(storeFile());
    return SettingsFile::parse(bytes.value_or("")).find(subkey, name);
}

bool store(std::string_view subkey, std::string_view name, const SettingsFile::Value& value) {
    const StoreLock lock;
    if (!lock.held()) {
        return false;
    }
    std::error_code unreadable;
    const auto bytes = linux_host::readWholeFile(storeFile(), &unreadable);
    if (unreadable) {
        return false; // never replace values that we could not see
    }
    SettingsFile file = SettingsFile::parse(bytes.value_or(""));
    return !file.set(subkey, name, value) || linux_host::replaceFile(storeFile(), file.serialize());
}

} // namespace

std::uint32_t queryRTRegInt(std::string_view subkey, std::string_view name) {
    const auto value = lookup(subkey, name);
    const auto* number = value ? std::get_if<std::uint32_t>(&*value) : nullptr;
    return number ? *number : 0;
}

std::string queryRTRegString(std::string_view subkey, std::string_view name) {
    const auto value = lookup(subkey, name);
    const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? *text : std::string();
}

bool setRTRegInt(std::string_view subkey, std::string_view name, std::uint32_t value) {
    return store(subkey, name, value);
}

bool setRTRegString(std::string_view subkey, std::string_view name, std::string_view value) {
    return store(subkey, name, std::string(value));
}

// The store is one file: its subkeys can be read exactly when the file can.
std::string settingsUnreadable(std::string_view) {
    std::error_code unreadable;
    linux_host::readWholeFile(storeFile(), &unreadable);
    return unreadable ? utf8ToAnsi(storeFile().string()) + ": " + unreadable.message() : "";
}

} // namespace varo::platform
