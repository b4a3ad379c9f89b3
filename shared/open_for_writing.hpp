#pragma once
// SPEICHER: a file opened to be written from its start.
#include "platform/files.hpp"

#include <string_view>

namespace varo::shared {

// Opens the file for reading and writing, creating it when it does not exist, positioned at
// its start; the caller writes and closes it, and what lies beyond what it writes stays. On
// failure the message "Fehler beim Schreiben der Datei <name> !" and a file that is not open
// (the runtime's handle -1).
platform::File speicher(std::string_view fileName);

} // namespace varo::shared
