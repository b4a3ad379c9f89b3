#pragma once
// The Windows view of the Linux machine: the root directory (VARO_WINROOT) with dosdevices/,
// drive_c/, unc/ and run/, and the mapping of Windows paths onto host paths.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varo::platform::linux_host {

// $VARO_WINROOT, else ${XDG_DATA_HOME:-$HOME/.local/share}/varo; created with dosdevices/c:,
// dosdevices/z: and drive_c/windows when missing.
std::filesystem::path windowsRoot();

// A directory below the root, created (mode 0700) when missing; "run" and "run/dde" for example.
std::filesystem::path privateDirectory(std::string_view relative);

struct WindowsPath {
    std::string prefix;                  // "C:" or "\\SERVER\SHARE"; empty for a relative path
    bool rooted = false;                 // starts at the prefix's root
    std::vector<std::string> components; // normalised: no ".", ".." resolved where possible
};
// Splits a path at '\' and '/'; the drive letter comes out in upper case.
WindowsPath parseWindowsPath(std::string_view path);

// The current directory as a Windows path ("Z:\home\ops"); empty when the process has none.
std::string currentWindowsDirectory();

// The absolute form of a Windows path: a path without drive is taken relative to the current
// directory (or its drive's root when it starts with '\'), a drive without '\' relative to the
// current directory when that lies on the drive, else to the drive's root; "." and ".." are
// resolved by their text. The spelling is kept; a trailing '\' is kept.
std::string absoluteWindowsPath(std::string_view path);

// The host path for a Windows path: drive through dosdevices/, UNC through unc/, each component
// matched without regard to case against what exists (an exact match wins; missing components
// keep their spelling). Empty when a relative path meets a process without current directory.
std::filesystem::path toHost(std::string_view windowsPath);

// The Windows path of a host path: the drive whose link target is the longest prefix ("z:"
// covers everything), the rest in its own spelling.
std::string toWindows(const std::filesystem::path& hostPath);

} // namespace varo::platform::linux_host
