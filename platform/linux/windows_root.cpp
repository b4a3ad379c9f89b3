#include "platform/linux/windows_root.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace varo::platform::linux_host {

namespace fs = std::filesystem;

namespace {

fs::path configuredRoot() {
    if (const char* root = std::getenv("VARO_WINROOT"); root && *root) {
        return root;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        return fs::path(data) / "varo";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/") / ".local" / "share" / "varo";
}

void ensureLink(const fs::path& link, const fs::path& target) {
    std::error_code error;
    if (fs::symlink_status(link, error).type() == fs::file_type::not_found) {
        fs::create_directory_symlink(target, link, error);
    }
}

// The name of a host directory entry as the programs see it (ANSI).
std::string ansiName(const fs::path& name) { return utf8ToAnsi(name.filename().string()); }

fs::path matchComponent(const fs::path& base, const std::string& component) {
    const fs::path exact = base / ansiToUtf8(component);
    std::error_code error;
    if (fs::symlink_status(exact, error).type() != fs::file_type::not_found) {
        return exact;
    }
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        if (equalsIgnoreCase(ansiName(it->path()), component)) {
            return it->path();
        }
    }
    return exact;
}

fs::path currentDriveRoot() {
    const std::string current = toWindows(fs::current_path());
    return windowsRoot() / "dosdevices" / std::string{static_cast<char>(std::tolower(current[0])), ':'};
}

} // namespace

fs::path windowsRoot() {
    static std::mutex mutex;
    static fs::path prepared;
    const fs::path root = configuredRoot();
    std::lock_guard lock(mutex);
    if (root != prepared) {
        std::error_code error;
        fs::create_directories(root / "dosdevices", error);
        fs::create_directories(root / "drive_c" / "windows", error);
        ensureLink(root / "dosdevices" / "c:", "../drive_c");
        ensureLink(root / "dosdevices" / "z:", "/");
        prepared = root;
    }
    return root;
}

fs::path privateDirectory(std::string_view relative) {
    fs::path directory = windowsRoot();
    for (const auto& part : fs::path(relative)) {
        directory /= part;
        if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
            break;
        }
    }
    return directory;
}

WindowsPath parseWindowsPath(std::string_view raw) {
    std::string path(raw);
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    WindowsPath result;
    std::string_view rest = path;
    if (rest.starts_with("\\\\")) {
        rest.remove_prefix(2);
        result.prefix = "\\\\";
        result.rooted = true;
        // Server and share are the first two components; they stay part of the prefix.
        for (int part = 0; part < 2; ++part) {
            const auto end = rest.find('\\');
            result.prefix += std::string(rest.substr(0, end));
            if (part == 0) {
                result.prefix += '\\';
            }
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
    } else if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        result.prefix = {static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0]))), ':'};
        rest.remove_prefix(2);
        result.rooted = rest.starts_with('\\');
    } else {
        result.rooted = rest.starts_with('\\');
    }
    while (!rest.empty()) {
        const auto end = rest.find('\\');
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!result.components.empty() && result.components.back() != "..") {
                result.components.pop_back();
            } else if (!result.rooted) {
                result.components.emplace_back("..");
            }
            continue;
        }
        result.components.emplace_back(part);
    }
    return result;
}

fs::path toHost(std::string_view windowsPath) {
    const WindowsPath parsed = parseWindowsPath(windowsPath);
    fs::path base;
    if (parsed.prefix.starts_with("\\\\")) {
        const auto split = parsed.prefix.find('\\', 2);
        base = matchComponent(privateDirectory("unc"), parsed.prefix.substr(2, split - 2));
        if (split != std::string::npos) {
            base = matchComponent(base, parsed.prefix.substr(split + 1));
        }
    } else if (!parsed.prefix.empty()) {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(parsed.prefix[0])));
        base = windowsRoot() / "dosdevices" / std::string{letter, ':'};
        const std::string current = toWindows(fs::current_path());
        if (!parsed.rooted && std::toupper(static_cast<unsigned char>(current[0])) == parsed.prefix[0]) {
            base = fs::current_path();
        }
    } else {
        base = parsed.rooted ? currentDriveRoot() : fs::current_path();
    }
    for (const std::string& component : parsed.components) {
        base = component == ".." ? base / ".." : matchComponent(base, component);
    }
    return base;
}

std::string toWindows(const fs::path& hostPath) {
    std::error_code error;
    const fs::path target = fs::weakly_canonical(fs::absolute(hostPath, error), error);
    const fs::path devices = windowsRoot() / "dosdevices";
    char bestLetter = 'z';
    fs::path bestBase = "/";
    std::size_t bestLength = 0;
    for (fs::directory_iterator it(devices, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0]))) {
            continue;
        }
        std::error_code linkError;
        const fs::path base = fs::weakly_canonical(it->path(), linkError);
        if (linkError) {
            continue;
        }
        const auto [baseEnd, targetEnd] =
            std::mismatch(base.begin(), base.end(), target.begin(), target.end());
        const std::size_t length = static_cast<std::size_t>(std::distance(base.begin(), base.end()));
        if (baseEnd == base.end() && (length > bestLength || (length == bestLength && name[0] < bestLetter))) {
            bestLetter = name[0];
            bestBase = base;
            bestLength = length;
        }
    }
    std::string result{static_cast<char>(std::toupper(static_cast<unsigned char>(bestLetter))), ':'};
    const fs::path relative = target.lexically_relative(bestBase);
    for (const auto& part : relative) {
        if (part != ".") {
            result += '\\' + utf8ToAnsi(part.string());
        }
    }
    if (result.size() == 2) {
        result += '\\';
    }
    return result;
}

} // namespace varo::platform::linux_host
