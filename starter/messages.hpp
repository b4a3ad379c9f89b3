#pragma once
// The starter's own message, quit and log routines. Unlike the converter, the starter has no
// message window: every message is the information box "Hinweis", which waits for the user.
#include <string_view>

namespace varo::starter {

// NACHRICHT: the information box "Hinweis" without owner. A second argument, whatever its
// value, changes nothing. Always true.
bool nachricht(std::string_view text);
bool nachricht(std::string_view text, bool);

// NACHRICHTA: the same box, owned by the shell window once it exists.
bool nachrichtA(std::string_view text);

// MYQUIT: the clean-up before every early end of the starter: cancels the data drive's
// connection when this start made or found it. It runs once: a later call does nothing. The
// starter's data server keeps no list of open work areas, so there are none to close here.
void myQuit();

// LOG_FILE: appends "date | time | >network name< | text" to LOG.TXT in the log directory, or
// to LOG.SEC when a second argument is given, whatever its value. Always true.
bool logFile(std::string_view text);
bool logFile(std::string_view text, bool secondary);

} // namespace varo::starter
