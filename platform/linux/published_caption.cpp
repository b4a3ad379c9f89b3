#include "platform/process.hpp"

#include "platform/linux/private_directory.hpp"
#include "platform/linux/proc_files.hpp"
#include "platform/linux/replace_file.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/text.hpp"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

// Windows finds a top-level window of any process by its caption. Here a window that must be
// found (the single-instance test) publishes its caption as a file in $VARO_WINROOT/run/windows,
// named <pid>-<start time>-<number> and holding the caption's bytes. An entry counts while the
// process that wrote it lives: the start time tells it from a later process with the same id,
// so neither a crash nor a reused id leaves a window behind that does not exist. Only entries of
// this user, in a directory that no one else may write, count: anyone who could plant an entry
// there could keep the programs from starting.

namespace varo::platform {

namespace fs = std::filesystem;

namespace {

fs::path captionDirectory() {
    return linux_host::privateDirectory("run/windows");
}

// The directory is used only when it is this user's alone.
void requirePrivate(const fs::path& directory) {
    const int state = linux_host::checkPrivateDirectory(directory);
    if (state == EPERM) {
        throw std::system_error(state, std::generic_category(),
                                "window captions are published only in a directory of this user "
                                "that no one else may write, not in " +
                                    directory.string());
    }
    if (state != 0) {
        throw std::system_error(state, std::generic_category(),
                                "cannot publish a window caption in " + directory.string());
    }
}

struct EntryOwner {
    pid_t pid = 0;
    std::uint64_t startTime = 0;
};

// The owner named by an entry "<pid>-<start>-<n>" (a leading '.' marks one still being written).
std::optional<EntryOwner> parseEntryName(std::string_view name) {
    if (name.starts_with('.')) {
        name.remove_prefix(1);
    }
    EntryOwner owner;
    const char* const end = name.data() + name.size();
    auto [afterPid, pidError] = std::from_chars(name.data(), end, owner.pid);
    if (pidError != std::errc{} || afterPid == end || *afterPid != '-') {
        return std::nullopt;
    }
    auto [afterStart, startError] = std::from_chars(afterPid + 1, end, owner.startTime);
    if (startError != std::errc{} || afterStart == end || *afterStart != '-') {
        return std::nullopt;
    }
    return owner;
}

bool ownerLives(const EntryOwner& owner) {
    return linux_host::processStartTime(owner.pid) == owner.startTime;
}

// The caption an entry holds; nothing when it is no plain file of this user.
std::optional<std::string> entryCaption(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> caption;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && linux_host::madeByThisUser(info)) {
        caption.emplace();
        char buffer[512];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            caption->append(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
        }
    }
    ::close(fd);
    return caption;
}

// Entries of processes that have ended are cleared away on the way.
bool captionFound(const fs::path& directory, std::string_view caption) {
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const auto owner = parseEntryName(name);
        if (!owner) {
            continue;
        }
        const auto held = entryCaption(it->path());
        if (!held) {
            continue; // not ours: neither counted nor touched
        }
        if (!ownerLives(*owner)) {
            std::error_code ignored; // another process may be clearing it away at the same time
            fs::remove(it->path(), ignored);
            continue;
        }
        // Window captions are compared without regard to case, as FindWindow does.
        if (!name.starts_with('.') && equalsIgnoreCase(*held, caption)) {
            return true;
        }
    }
    return false;
}

// Claimers take turns on this lock, so each sees the entries of those before it.
class ClaimLock {
  public:
    explicit ClaimLock(const fs::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
        if (fd_ < 0) {
            throw std::system_error(errno, std::generic_category(), "cannot lock " + file.string());
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int error = errno;
                ::close(fd_);
                throw std::system_error(error, std::generic_category(),
                                        "cannot lock " + file.string());
            }
        }
    }
    ~ClaimLock() { ::close(fd_); } // releases the lock
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

  private:
    int fd_;
};

[[noreturn]] void publishFailed(int error, const fs::path& directory) {
    throw std::system_error(error, std::generic_category(),
                            "cannot publish a window caption in " + directory.string());
}

} // namespace

bool topLevelWindowExists(std::string_view caption) {
    const fs::path directory = captionDirectory();
    // Entries that someone else could have put there are no windows of this user.
    return linux_host::checkPrivateDirectory(directory) == 0 && captionFound(directory, caption);
}

PublishedCaption::PublishedCaption(std::string_view caption) {
    static std::atomic<unsigned> published{0};
    const pid_t pid = ::getpid();
    const auto startTime = linux_host::processStartTime(pid);
    if (!startTime) {
        throw std::system_error(ENOENT, std::generic_category(), "/proc/self/stat");
    }
    const std::string name = std::to_string(pid) + "-" + std::to_string(*startTime) + "-" +
                             std::to_string(published.fetch_add(1));
    const fs::path directory = captionDirectory();
    requirePrivate(directory);
    const fs::path writing = directory / ("." + name);
    const int fd =
        ::open(writing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        publishFailed(errno, directory);
    }
    int error = linux_host::writeAll(fd, caption) ? 0 : errno;
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    // The entry appears whole or not at all.
    if (error == 0 && ::rename(writing.c_str(), (directory / name).c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(writing.c_str());
        publishFailed(error, directory);
    }
    entry_ = (directory / name).string();
}

PublishedCaption::PublishedCaption(PublishedCaption&& other) noexcept
    : entry_(std::exchange(other.entry_, {})) {}

PublishedCaption& PublishedCaption::operator=(PublishedCaption&& other) noexcept {
    if (this != &other) {
        PublishedCaption old(std::move(*this));
        entry_ = std::exchange(other.entry_, {});
    }
    return *this;
}

PublishedCaption::~PublishedCaption() {
    if (!entry_.empty()) {
        // Should the entry resist removal, it stops counting when this process ends.
        std::error_code ignored;
        fs::remove(entry_, ignored);
    }
}

struct InstanceClaim::Held {
    PublishedCaption published;
};

InstanceClaim::InstanceClaim(std::unique_ptr<Held> held) : held_(std::move(held)) {}
InstanceClaim::InstanceClaim(InstanceClaim&&) noexcept = default;
InstanceClaim& InstanceClaim::operator=(InstanceClaim&&) noexcept = default;
InstanceClaim::~InstanceClaim() = default;

std::optional<InstanceClaim> InstanceClaim::claim(std::string_view caption) {
    const fs::path directory = captionDirectory();
    requirePrivate(directory);
    const ClaimLock lock(directory.parent_path() / "windows.lock");
    if (captionFound(directory, caption)) {
        return std::nullopt;
    }
    return InstanceClaim(std::make_unique<Held>(Held{PublishedCaption(caption)}));
}

} // namespace varo::platform
