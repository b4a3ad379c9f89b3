#pragma once
// The steps of the converter's start-up that come before its windows: the command line, the
// settings store, VARO.INI and the directories. Each reports through NACHRICHT as start-up
// does; a false result ends start-up.
#include "serial/converter_values.hpp"

#include <string_view>

namespace varo::serial {

// The command text after the program name: AUTOSTART, in any letter case and with blanks
// around it, asks for autostart; a command line without a blank never does.
bool commandAsksForAutostart(std::string_view rawCommandLine);

// An integer of the converter's subkey of the settings store (0 when missing). A stored number
// of 2^31 or more does not fit a whole number: a runtime error (conversion overflow).
int storedInt(std::string_view name);

// The line settings and the duplicate window from the settings store; missing values are
// written with the start values. A stored number of 2^31 or more does not fit and is a runtime
// error (conversion overflow).
void loadSerialSettings(ConverterValues& values);

// MsgPopUp, NoMsgPopUp and NoSerialAutostart from the settings store: on when not 0, any
// value (4294967295 too) without an overflow.
void loadSwitches(ConverterValues& values);

// A settings store that cannot be read gives the start values, not those the admin stored:
// says so through NACHRICHT and LOG.TXT, once the log directory is known.
void reportUnreadableSettings();

// Finds VARO.INI (current directory, else the suite directory of WIN.INI), records it in
// LOG.TXT and makes the data directory the default directory and search path.
bool locateSuiteIni(ConverterValues& values);

// The browse settings of the runtime section of WIN.INI, written once when missing.
void ensureBrowseDefaults();

// KONST.DBF must be found in the data directory.
bool checkDataDirectory();

// The temporary, log and further directories of VARO.INI, each tested with a TEST file.
void checkWorkDirectories(ConverterValues& values);

} // namespace varo::serial
