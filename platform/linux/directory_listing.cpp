// Directory listings of a name or a wildcard pattern on Linux.
#include "platform/clock.hpp"
#include "platform/common/file_error.hpp"
#include "platform/files.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/text.hpp"

#include <ctime>
#include <sys/stat.h>

namespace varo::platform {

namespace fs = std::filesystem;

namespace {

// '*' matches any run of characters, '?' exactly one; letters without regard to case.
bool matches(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' ||
                    equalsIgnoreCase(pattern.substr(p, 1), name.substr(n, 1)))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// As DOS and Windows read a pattern: "NAME.*" also finds "NAME" without an extension, and
// "NAME." finds only names without one.
bool matchesWindowsPattern(std::string_view pattern, std::string_view name) {
    if (matches(pattern, name)) {
        return true;
    }
    const bool noExtension = name.find('.') == std::string_view::npos;
    if (noExtension && pattern.ends_with(".*")) {
        return matches(pattern.substr(0, pattern.size() - 2), name);
    }
    if (noExtension && pattern.ends_with('.')) {
        return matches(pattern.substr(0, pattern.size() - 1), name);
    }
    return false;
}

bool entryOf(const fs::path& host, DirectoryEntry& entry) {
    struct stat status {};
    if (::stat(host.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    tm local{};
    localtime_r(&status.st_mtim.tv_sec, &local);
    entry.name = utf8ToAnsi(host.filename().string());
    entry.size = static_cast<std::uint64_t>(status.st_size);
    entry.date = Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    entry.time = timeText(LocalTime{{}, local.tm_hour, local.tm_min, local.tm_sec, 0});
    return true;
}

} // namespace

std::vector<DirectoryEntry> listDirectory(std::string_view pattern) {
    std::vector<DirectoryEntry> entries;
    const std::string absolute = linux_host::absoluteWindowsPath(pattern);
    const auto split = absolute.find_last_of('\\');
    const std::string namePattern = absolute.substr(split + 1);
    if (split == std::string::npos || namePattern.empty()) {
        detail::setLastFileError(winerror::fileNotFound);
        return entries;
    }
    const fs::path directory = linux_host::toHost(absolute.substr(0, split + 1));
    DirectoryEntry entry;
    if (namePattern.find_first_of("*?") == std::string::npos) {
        if (entryOf(linux_host::toHost(absolute), entry)) {
            entries.push_back(entry);
        }
    } else {
        std::error_code error;
        for (fs::directory_iterator it(directory, error), end; !error && it != end;
             it.increment(error)) {
            if (matchesWindowsPattern(namePattern, utf8ToAnsi(it->path().filename().string())) &&
                entryOf(it->path(), entry)) {
                entries.push_back(entry);
            }
        }
    }
    std::error_code ignored;
    detail::reportFile(!entries.empty(), fs::is_directory(directory, ignored)
                                             ? winerror::fileNotFound
                                             : winerror::pathNotFound);
    return entries;
}

} // namespace varo::platform
