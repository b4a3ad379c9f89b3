#include "platform/network_drive.hpp"

#include "platform/linux/proc_files.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/text.hpp"

#include <cctype>
#include <filesystem>
#include <optional>

namespace varo::platform::network {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> driveLink(std::string_view drive) {
    if (drive.size() != 2 || drive[1] != ':' ||
        std::isalpha(static_cast<unsigned char>(drive[0])) == 0) {
        return std::nullopt;
    }
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(drive[0])));
    return linux_host::windowsRoot() / "dosdevices" / std::string{letter, ':'};
}

fs::path uncDirectory() {
    std::error_code error;
    return fs::absolute(linux_host::windowsRoot() / "unc", error).lexically_normal();
}

std::string ansi(const fs::path& name) {
    return utf8ToAnsi(name.string());
}

std::string remoteNameOf(const fs::path& server, const fs::path& share) {
    return "\\\\" + ansi(server) + "\\" + ansi(share);
}

// The entry of a directory that a name means without regard to case (the exact one first).
std::optional<fs::path> entryNamed(const fs::path& directory, std::string_view name) {
    std::error_code error;
    if (fs::exists(directory / ansiToUtf8(name), error)) {
        return directory / ansiToUtf8(name);
    }
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        if (equalsIgnoreCase(ansi(it->path().filename()), name)) {
            return it->path();
        }
    }
    return std::nullopt;
}

// A server or share name that names one folder below unc/: not empty, not "." or "..", and
// without a separator or a NUL, so that no name leads out of the shares.
bool isFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The share ("\\SERVER\SHARE") whose folder the link's target is: by the target's path below
// unc/, else by being the same directory as a share's folder.
std::optional<std::string> shareOfTarget(const fs::path& target) {
    const fs::path unc = uncDirectory();
    const fs::path below = target.lexically_relative(unc);
    if (!below.empty() && std::distance(below.begin(), below.end()) == 2 &&
        *below.begin() != "..") {
        return remoteNameOf(*below.begin(), *std::next(below.begin()));
    }
    std::error_code error;
    for (fs::directory_iterator server(unc, error), end; !error && server != end;
         server.increment(error)) {
        std::error_code shareError;
        for (fs::directory_iterator share(server->path(), shareError); !shareError && share != end;
             share.increment(shareError)) {
            std::error_code same;
            if (fs::equivalent(share->path(), target, same)) {
                return remoteNameOf(server->path().filename(), share->path().filename());
            }
        }
    }
    return std::nullopt;
}

// Where a drive link points, absolute as the folder of the shares is, so that a link that a
// connection made is known by its path below unc/ alone, wherever that leads now; nothing when
// the letter has no link.
std::optional<fs::path> linkTarget(const fs::path& link) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(link, error))) {
        return std::nullopt;
    }
    const fs::path target = fs::read_symlink(link, error);
    if (error) {
        return std::nullopt;
    }
    return fs::absolute(link.parent_path() / target, error).lexically_normal();
}

} // namespace

unsigned queryConnection(std::string_view drive, std::string& remoteName) {
    remoteName.clear();
    const auto link = driveLink(drive);
    if (!link) {
        return neterror::badDevice;
    }
    // A letter that leads to no share is a local drive, which is no network connection: a
    // connection request for it then finds the letter taken.
    const auto target = linkTarget(*link);
    const auto share = target ? shareOfTarget(*target) : std::nullopt;
    if (!share) {
        return neterror::notConnected;
    }
    remoteName = *share;
    return 0;
}

unsigned addConnection(std::string_view drive, std::string_view remoteName) {
    const auto link = driveLink(drive);
    if (!link) {
        return neterror::badDevice;
    }
    if (!remoteName.starts_with("\\\\")) {
        return neterror::badNetName;
    }
    const std::string_view names = remoteName.substr(2);
    const auto separator = names.find('\\');
    if (separator == std::string_view::npos) {
        return neterror::badNetName;
    }
    const std::string_view serverName = names.substr(0, separator);
    const std::string_view shareName = names.substr(separator + 1);
    if (!isFolderName(serverName) || !isFolderName(shareName)) {
        return neterror::badNetName;
    }
    const auto server = entryNamed(uncDirectory(), serverName);
    const auto share = server ? entryNamed(*server, shareName) : std::nullopt;
    std::error_code error;
    if (!share || !fs::is_directory(*share, error)) {
        return neterror::badNetName;
    }
    // Making the link is the one step that takes the letter, so of several programs that
    // connect it at once exactly one succeeds; the others find it taken.
    const fs::path target = fs::path("..") / "unc" / server->filename() / share->filename();
    fs::create_directory_symlink(target, *link, error);
    if (error == std::errc::file_exists) {
        return neterror::alreadyAssigned;
    }
    return error ? neterror::accessDenied : 0;
}

unsigned cancelConnection(std::string_view drive, bool force) {
    const auto link = driveLink(drive);
    if (!link) {
        return neterror::badDevice;
    }
    const auto target = linkTarget(*link);
    if (!target || !shareOfTarget(*target)) {
        return neterror::notConnected;
    }
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(*target, error);
    if (!force && !error && linux_host::userHasOpenFilesBelow(folder)) {
        return neterror::openFiles;
    }
    fs::remove(*link, error);
    return error ? neterror::accessDenied : 0;
}

} // namespace varo::platform::network
