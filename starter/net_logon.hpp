#pragma once
// The data drive's network connection: NETLOGON connects the drive letter of the data
// directory to the configured share before the checks; NETLOGOFF takes the connection down
// again when the start-up fails later. A successful start leaves it connected for the main
// program.
#include <string_view>

namespace varo::starter {

// The German text of a failed connection's Windows code; "Unbekannter Fehler" for any other.
std::string_view connectionErrorText(unsigned code);

// True when the drive ("G:") is connected to the share afterwards, found so or connected now;
// then lNetConnected is set. On false the user has seen one message.
bool netLogon(std::string_view drive, std::string_view share);

// Cancels the connection of the data directory's drive when lNetConnected is set. False, with a
// message, when the drive is still in use; then it stays connected.
bool netLogoff();

} // namespace varo::starter
