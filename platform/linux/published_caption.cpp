#include "platform/process.hpp"

#include "platform/linux/proc_files.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/text.hpp"

#include <atomic>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>
#include <utility>

// Windows finds a top-level window of any process by its caption. Here a window that must be
// found (the single-instance test) publishes its caption as a file in $VARO_WINROOT/run/windows,
// named <pid>-<start time>-<number> and holding the caption's bytes. An entry counts while the
// process that wrote it lives: the start time tells it from a later process with the same id,
// so neither a crash nor a reused id leaves a window behind that does not exist.

namespace varo::platform {

namespace fs = std::filesystem;

namespace {

fs::path captionDirectory() {
    return linux_host::privateDirectory("run/windows");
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

std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

bool topLevelWindowExists(std::string_view caption) {
    std::error_code error;
    for (fs::directory_iterator it(captionDirectory(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const auto owner = parseEntryName(name);
        if (!owner) {
            continue;
        }
        if (!ownerLives(*owner)) {
            std::error_code ignored; // another process may be clearing it away at the same time
            fs::remove(it->path(), ignored);
            continue;
        }
        // Window captions are compared without regard to case, as FindWindow does.
        if (!name.starts_with('.') && equalsIgnoreCase(readAll(it->path()), caption)) {
            return true;
        }
    }
    return false;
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
    const fs::path writing = directory / ("." + name);
    {
        std::ofstream file(writing, std::ios::binary | std::ios::trunc);
        file.write(caption.data(), static_cast<std::streamsize>(caption.size()));
        file.close();
        if (!file) {
            std::error_code ignored;
            fs::remove(writing, ignored);
            throw std::system_error(EIO, std::generic_category(),
                                    "cannot publish a window caption in " + directory.string());
        }
    }
    // The entry appears whole or not at all.
    std::error_code error;
    fs::rename(writing, directory / name, error);
    if (error) {
        std::error_code ignored;
        fs::remove(writing, ignored);
        throw fs::filesystem_error("cannot publish a window caption", writing, error);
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

} // namespace varo::platform
