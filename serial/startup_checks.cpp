#include "serial/startup_checks.hpp"

#include "platform/files.hpp"
#include "platform/settings.hpp"
#include "platform/text.hpp"
#include "shared/log_writers.hpp"
#include "shared/message.hpp"
#include "shared/program_windows.hpp"
#include "shared/runtime_error.hpp"
#include "shared/start_up_files.hpp"

#include <cstdint>
#include <limits>

namespace varo::serial {

namespace {

using shared::testFileWorks;
using shared::withBackslash;
using shared::withoutOneBackslash;

constexpr std::string_view directories = "Directories";
// The runtime's own section of WIN.INI, where its browser reads its defaults.
constexpr std::string_view runtimeSection = "Varo-Runtime";

// The converter's subkey of the settings store.
const std::string& subkey() {
    return shared::programWindows().settingsSubkey;
}

// A stored text, trailing blanks cut; an empty one is replaced in the store by the current value.
void loadText(std::string_view name, std::string& value) {
    const std::string stored = platform::trimRight(platform::queryRTRegString(subkey(), name));
    if (stored.empty()) {
        platform::setRTRegString(subkey(), name, value);
    } else {
        value = stored;
    }
}

// A stored 0 counts as missing: the default is written and the start value stays.
void loadNumber(std::string_view name, int& value, int defaultValue) {
    const int stored = storedInt(name);
    if (stored == 0) {
        platform::setRTRegInt(subkey(), name, static_cast<std::uint32_t>(defaultValue));
    } else {
        value = stored;
    }
}

} // namespace

int storedInt(std::string_view name) {
    const std::uint32_t stored = platform::queryRTRegInt(subkey(), name);
    if (stored > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        shared::ErrorInfo error = shared::makeError(shared::gencode::conversionOverflow,
                                                    "Der Wert " + std::string(name) +
                                                        " ist zu gross: " + std::to_string(stored));
        error.subsystem = "VaroSerial";
        error.arg = std::to_string(stored);
        error.argType = shared::typecode::floating;
        error.argTypeReq = shared::typecode::longint;
        throw shared::RuntimeError(std::move(error));
    }
    return static_cast<int>(stored);
}

bool commandAsksForAutostart(std::string_view raw) {
    // The program name ends at its closing quote when it is quoted (a path with blanks), else
    // at the first blank; the command text follows the first blank after it.
    std::size_t nameEnd = 0;
    if (raw.starts_with('"')) {
        const auto closing = raw.find('"', 1);
        nameEnd = closing == std::string_view::npos ? raw.size() : closing + 1;
    }
    const auto blank = raw.find(' ', nameEnd);
    if (blank == std::string_view::npos) {
        return false;
    }
    const std::string command = platform::trimRight(raw.substr(blank + 1, 100));
    return platform::upper(platform::trim(command)) == "AUTOSTART";
}

void loadSerialSettings(ConverterValues& values) {
    loadText("SerialPort", values.cPort);
    loadNumber("Baudrate", values.nBaud, values.nBaud);
    loadText("Parity", values.cParity);
    values.nParity = parityCode(values.cParity);
    loadText("Databits", values.cDatabits);
    loadText("Stopbits", values.cStopbits);
    loadNumber("Auswerter", values.nAuswerter, 1);
    loadNumber("Timeout", values.nTimeout, 1000);
}

// A switch is on when its stored value is not 0, whatever the value: it is never taken as a
// number, so no value can overflow.
void loadSwitches(ConverterValues& values) {
    shared::ProgramWindows& windows = shared::programWindows();
    const auto on = [](std::string_view name) {
        return platform::queryRTRegInt(subkey(), name) != 0;
    };
    windows.lMsgPopUp = on("MsgPopUp");
    windows.lNoMsgPopUp = on("NoMsgPopUp");
    values.lNoSerialAutostart = on("NoSerialAutostart");
}

void reportUnreadableSettings() {
    const std::string reason = platform::settingsUnreadable(subkey());
    if (reason.empty()) {
        return;
    }
    const std::string text =
        "Einstellungen nicht lesbar - Varo-Serial arbeitet mit den Standardwerten ! (" + reason +
        ")";
    shared::logFile1(text);
    shared::nachricht(text);
}

bool locateSuiteIni(ConverterValues& values) {
    const shared::SuiteIniLookup lookup = shared::lookUpSuiteIni();
    if (!lookup.found) {
        shared::nachricht("VARO.INI fehlt oder fehlerhafter Eintrag in WIN.INI !");
        return false;
    }
    values.oSuiteIni.emplace("VARO.INI");
    shared::logFile1("WINPARAMETER Benutze VARO.INI in " + platform::programDirectory());

    std::string dataDirectory = values.oSuiteIni->getStringUpper(directories, "DBFDirectory");
    if (!dataDirectory.empty()) {
        dataDirectory = withoutOneBackslash(dataDirectory);
        platform::setSearchPath(dataDirectory);
        platform::setDefaultDirectory(dataDirectory);
    } else {
        values.oSuiteIni->writeString(directories, "DBFDirectory", platform::programDirectory());
        dataDirectory = lookup.suiteDirectory;
    }
    shared::logFile1("DOSPARAMETER Benutze VARO.INI in " + dataDirectory);
    return true;
}

void ensureBrowseDefaults() {
    shared::WinIniFileSpec winIni;
    if (winIni.getString(runtimeSection, "BrowseGranularity").empty()) {
        winIni.writeString(runtimeSection, "BrowseGranularity", "48");
        winIni.writeString(runtimeSection, "BrowseMaximum", "64000");
    }
}

bool checkDataDirectory() {
    if (platform::fileLookup("KONST.DBF")) {
        return true;
    }
    shared::nachricht("Varo - Datenbanken fehlen oder fehlerhafter Eintrag in WIN.INI !");
    return false;
}

void checkWorkDirectories(ConverterValues& values) {
    shared::IniFileSpec& ini = *values.oSuiteIni;

    const std::string configuredTmp = ini.getStringUpper(directories, "TMPDirectory");
    if (!configuredTmp.empty()) {
        std::vector<std::string> candidates = {configuredTmp};
        // A variable that is not set names no directory (it would mean the drive's root).
        for (const char* variable : {"TEMP", "TMP"}) {
            if (const auto value = platform::environment(variable); value && !value->empty()) {
                candidates.push_back(*value);
            }
        }
        candidates.push_back("C:\\TEMP");
        candidates.push_back(platform::programDirectory());
        values.cTmpDir.clear();
        for (const std::string& candidate : candidates) {
            if (candidate == "C:\\TEMP") {
                platform::makeDirectory(candidate);
            }
            const std::string directory = withBackslash(candidate);
            if (testFileWorks(directory)) {
                values.cTmpDir = directory;
                break;
            }
        }
        if (values.cTmpDir.empty()) {
            shared::nachricht("VARO.INI - Fehlerhafter Eintrag in \xB4TMPDirectory\xB4 !");
        } else {
            ini.writeString(directories, "TMPDirectory", values.cTmpDir);
        }
    }

    std::string& cLogDir = shared::logState().cLogDir;
    cLogDir.clear();
    const std::string configuredLog = ini.getStringUpper(directories, "LogDirectory");
    if (!configuredLog.empty()) {
        cLogDir = withBackslash(configuredLog);
        if (!testFileWorks(cLogDir)) {
            shared::nachricht("VARO.INI - Fehlerhafter Eintrag in \xB4LogDirectory\xB4 !");
            cLogDir.clear();
        }
    } else {
        ini.writeString(directories, "LogDirectory", platform::programDirectory());
    }

    const std::string further = ini.getStringUpper(directories, "ELSDirectory");
    if (!further.empty()) {
        if (!testFileWorks(withBackslash(further))) {
            shared::nachricht("VARO.INI - Fehlerhafter Eintrag in \xB4"
                              "ELSDirectory\xB4 !");
        }
    } else {
        ini.writeString(directories, "ELSDirectory", "");
    }
}

} // namespace varo::serial
