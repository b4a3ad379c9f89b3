#include "platform/linux/windows_root.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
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

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isDriveLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

char upperLetter(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
char lowerLetter(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Takes the next component off the front of a path.
std::string_view nextComponent(std::string_view& rest) {
    const auto end = std::find_if(rest.begin(), rest.end(), isSeparator);
    const std::string_view part = rest.substr(0, static_cast<std::size_t>(end - rest.begin()));
    rest = end == rest.end() ? std::string_view{} : rest.substr(part.size() + 1);
    return part;
}

// The name of a host directory entry as the programs see it (ANSI).
std::string ansiName(const fs::path& name) {
    return utf8ToAnsi(name.filename().string());
}

// The entry of base that a Windows component names: the exact spelling when it exists, else
// the first entry equal without regard to case, else the component as it is (to be created).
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

// The text of a parsed path: "C:\" for a drive root, "\\SERVER\SHARE" for a share's.
std::string joined(const WindowsPath& path) {
    const bool unc = path.prefix.starts_with("\\\\");
    std::string text = path.prefix;
    if (path.rooted && !unc) {
        text += '\\';
    }
    for (std::size_t i = 0; i < path.components.size(); ++i) {
        if (i > 0 || unc) {
            text += '\\';
        }
        text += path.components[i];
    }
    return text;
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

WindowsPath parseWindowsPath(std::string_view path) {
    WindowsPath result;
    std::string_view rest = path;
    if (rest.size() >= 2 && isSeparator(rest[0]) && isSeparator(rest[1])) {
        rest.remove_prefix(2);
        result.prefix = "\\\\" + std::string(nextComponent(rest));
        if (const std::string_view share = nextComponent(rest); !share.empty()) {
            result.prefix += '\\' + std::string(share);
        }
        result.rooted = true;
    } else if (rest.size() >= 2 && rest[1] == ':' && isDriveLetter(rest[0])) {
        result.prefix = {upperLetter(rest[0]), ':'};
        rest.remove_prefix(2);
        result.rooted = !rest.empty() && isSeparator(rest[0]);
    } else {
        result.rooted = !rest.empty() && isSeparator(rest[0]);
    }
    while (!rest.empty()) {
        const std::string_view part = nextComponent(rest);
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

std::string currentWindowsDirectory() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? std::string() : toWindows(current);
}

std::string absoluteWindowsPath(std::string_view path) {
    const WindowsPath parsed = parseWindowsPath(path);
    std::string absolute;
    if (parsed.rooted && !parsed.prefix.empty()) {
        absolute = joined(parsed);
    } else {
        const std::string current = currentWindowsDirectory();
        if (current.empty()) {
            return std::string(path);
        }
        WindowsPath relative = parsed;
        relative.prefix.clear();
        if (parsed.rooted) {
            absolute = current.substr(0, 2) + joined(relative);
        } else if (parsed.prefix.empty() || parsed.prefix[0] == current[0]) {
            absolute = current + '\\' + joined(relative);
        } else {
            absolute = parsed.prefix + '\\' + joined(relative);
        }
        absolute = joined(parseWindowsPath(absolute));
    }
    if (!path.empty() && isSeparator(path.back()) && !absolute.ends_with('\\')) {
        absolute += '\\';
    }
    return absolute;
}

fs::path toHost(std::string_view windowsPath) {
    const WindowsPath parsed = parseWindowsPath(absoluteWindowsPath(windowsPath));
    fs::path base;
    if (parsed.prefix.starts_with("\\\\")) {
        std::string_view servers = std::string_view(parsed.prefix).substr(2);
        base = windowsRoot() / "unc";
        while (!servers.empty()) {
            base = matchComponent(base, std::string(nextComponent(servers)));
        }
    } else if (parsed.rooted && !parsed.prefix.empty()) {
        base = windowsRoot() / "dosdevices" / std::string{lowerLetter(parsed.prefix[0]), ':'};
    } else {
        return {};
    }
    for (const std::string& component : parsed.components) {
        base = matchComponent(base, component);
    }
    return base;
}

std::string toWindows(const fs::path& hostPath) {
    std::error_code error;
    const fs::path target = fs::weakly_canonical(fs::absolute(hostPath, error), error);
    const fs::path devices = windowsRoot() / "dosdevices";
    char bestLetter = 'z';
    fs::path bestBase = "/";
    std::ptrdiff_t bestLength = 0;
    for (fs::directory_iterator it(devices, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 2 || name[1] != ':' || !isDriveLetter(name[0])) {
            continue;
        }
        std::error_code linkError;
        const fs::path base = fs::weakly_canonical(it->path(), linkError);
        if (linkError) {
            continue;
        }
        const auto [baseEnd, targetEnd] =
            std::mismatch(base.begin(), base.end(), target.begin(), target.end());
        const std::ptrdiff_t length = std::distance(base.begin(), base.end());
        if (baseEnd == base.end() &&
            (length > bestLength || (length == bestLength && name[0] < bestLetter))) {
            bestLetter = name[0];
            bestBase = base;
            bestLength = length;
        }
    }
    std::string result{upperLetter(bestLetter), ':'};
    for (const auto& part : target.lexically_relative(bestBase)) {
        if (!part.empty() && part != ".") {
            result += '\\' + utf8ToAnsi(part.string());
        }
    }
    if (result.size() == 2) {
        result += '\\';
    }
    return result;
}

} // namespace varo::platform::linux_host
