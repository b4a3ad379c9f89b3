#pragma once
// Drive letters connected to network shares, as Windows networking keeps them. Every call
// answers a Windows error code (0 on success).
//
// Linux: a drive letter is connected to a share when its dosdevices/ link points at the share's
// folder $VARO_WINROOT/unc/<server>/<share>. Connecting makes that link, cancelling removes it;
// the link outlives the program, so the programs started after it find the drive.
#include <string>
#include <string_view>

namespace varo::platform::network {

namespace neterror {
inline constexpr unsigned accessDenied = 5;
inline constexpr unsigned badNetName = 67;      // no such server or share
inline constexpr unsigned alreadyAssigned = 85; // the letter is in use already
inline constexpr unsigned badDevice = 1200;     // the name is not a drive letter
inline constexpr unsigned noNetwork = 1222;     // the network is not started
inline constexpr unsigned notConnected = 2250;  // the letter is not a network connection
inline constexpr unsigned openFiles = 2401;     // files below the drive are still open
inline constexpr unsigned deviceInUse = 2404;   // the drive is in use
} // namespace neterror

// The share a drive ("G:") is connected to, as "\\SERVER\SHARE" in the spelling the system
// keeps. A local drive is not connected (2250).
unsigned queryConnection(std::string_view drive, std::string& remoteName);

// Connects the drive to the share "\\SERVER\SHARE" for this session, with the current user's
// credentials; the connection is not remembered in the user profile.
unsigned addConnection(std::string_view drive, std::string_view remoteName);

// Cancels the drive's connection without touching the user profile. Without force, open files
// below the drive keep it connected (2401).
unsigned cancelConnection(std::string_view drive, bool force);

} // namespace varo::platform::network
