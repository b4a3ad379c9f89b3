#pragma once
// The starter's program-wide values. Start-up sets them in its steps; the network drive, the
// message and log routines, the update check and the splash window read them. Everything runs
// on the GUI thread.
#include "platform/gui/shell_window.hpp"
#include "shared/ini_file_spec.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace varo::starter {

namespace gui = platform::gui;

class Update;

// The version the splash window shows.
inline constexpr std::string_view programVersion = "2.7-28.12.2009-Build009";

struct StarterValues {
    // VARO.INI, once start-up has found it (VAROINIFS).
    std::optional<shared::IniFileSpec> oVaroIni;
    // The data directory with a trailing backslash; empty until start-up knows it.
    std::string cDBFDir;
    // The verified temporary directory with a trailing backslash (TEMP_DISK), or empty.
    std::string tempDisk;
    // The shell window HAUPT, once all checks have passed.
    gui::ShellWindow* oHaupt = nullptr;
    // The update dialog, from the update check's offer until the start-up ends (OUPDATE).
    std::shared_ptr<Update> oUpdate;
    // This start made or found the data drive's connection to the configured share.
    bool lNetConnected = false;
    // The splash window has started the main program: from then on the start is no longer
    // refused, and the data drive stays connected for the main program.
    bool mainProgramStarted = false;
    // MYQUIT has begun: the start ends, and MYQUIT runs only once.
    bool quitRun = false;
    // The text of the last failed connection (CERR).
    std::string cErr;
};

// The values of this process.
StarterValues& starter();

// Set when the system asks the program to end (by the termination watch's thread, before the
// loop is told): an install under way runs to its end, and the start ends after it.
std::atomic<bool>& endRequested();

// The log directory with a trailing backslash, or "" for the current directory. It is the
// common library's log directory, which LOG_FILE1 writes to as well.
std::string& cLogDir();

} // namespace varo::starter
