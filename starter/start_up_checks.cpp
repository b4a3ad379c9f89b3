/*
 * Checks the installation in a fixed order and fills the starter's values on the way. findSuiteIni
 * opens VARO.INI; openDataDirectory connects the data drive and sets cDBFDir, the search path and
 * the current directory; checkDataDirectory tests the data files there. Each of these three ends
 * the start through refuse() or myQuit(). The temporary and log directory checks that follow can
 * only fall back or clear their value, and they write a corrected entry back to VARO.INI.
 */
#include "starter/start_up_checks.hpp"

#include "platform/files.hpp"
#include "shared/log_writers.hpp"
#include "shared/start_up_files.hpp"
#include "shared/starter_db_serv.hpp"
#include "starter/messages.hpp"
#include "starter/net_logon.hpp"
#include "starter/starter_values.hpp"

#include <string>
#include <string_view>

namespace varo::starter {

namespace {

constexpr std::string_view directories = "Directories";

// Shows the message of a failed check and cleans up; the start then ends.
bool refuse(std::string_view message) {
    nachricht(message, true);
    myQuit();
    return false;
}

bool findSuiteIni(StarterValues& values) {
    const shared::SuiteIniLookup lookup = shared::lookUpSuiteIni();
    if (!lookup.suiteDirectory.empty()) {
        // Set before the found test, so the directory of a failed lookup is kept as well.
        values.cDBFDir = lookup.suiteDirectory + "\\";
    }
    if (!lookup.found) {
        return refuse("VARO.INI fehlt oder fehlerhafter Eintrag in WIN.INI !");
    }
    values.oVaroIni.emplace("VARO.INI");
    shared::logFile1("WINPARAMETER Benutze VARO.INI in " + platform::programDirectory());
    return true;
}

// The configured data directory, reached through the network drive when a share is named.
bool openDataDirectory(StarterValues& values) {
    shared::IniFileSpec& ini = *values.oVaroIni;
    const std::string share = ini.getStringUpper(directories, "DBFFreigabename");
    std::string directory = ini.getStringUpper(directories, "DBFDirectory");
    // An empty entry is filled with the program directory, and the start goes on with the
    // directory findSuiteIni set.
    if (directory.empty()) {
        // Takes effect at the next start.
        ini.writeString(directories, "DBFDirectory", platform::programDirectory());
        return true;
    }
    // Example: "C:\VARO\DATEN\" becomes "C:\VARO\DATEN", whose first two characters "C:" name the
    // drive.
    directory = shared::withoutOneBackslash(directory);
    // A share of three characters or fewer counts as none. netLogon has already shown its own
    // message, so only myQuit follows.
    if (share.size() > 3 && !netLogon(directory.substr(0, 2), share)) {
        myQuit();
        return false;
    }
    // The search path lets the later fileLookup calls find the tables in this directory.
    platform::setSearchPath(directory);
    platform::setDefaultDirectory(directory);
    values.cDBFDir = directory + "\\";
    if (!platform::fileExists(values.cDBFDir + "KONST.DBF")) {
        return refuse("DBF-Directory ist fehlerhaft oder Konst.DBF fehlt !");
    }
    return true;
}

// Tables of a data version before 1.0P lack TEADR.DBF's field EMAIL1. A table that cannot be
// opened is a runtime error of the table engine.
bool checkDataVersion(const StarterValues& values) {
    shared::StarterDbServ checkDb(values.cDBFDir + "TEADR.DBF");
    // A position of 0 means the field is absent.
    if (checkDb.fieldPos("EMAIL1") == 0) {
        nachricht("Bitte zuerst Update auf mindestens Version 1.0P vom 16.4.2000 durchf\xFChren !",
                  true);
        // The table is closed before myQuit, whose netLogoff refuses to cancel a drive with open
        // files.
        checkDb.close();
        myQuit();
        return false;
    }
    checkDb.close();
    return true;
}

bool checkDataDirectory(const StarterValues& values) {
    // Checked in turn; the first failure ends the start.
    if (!platform::fileLookup("KONST.DBF")) {
        return refuse(
            "Varo - Datenbanken fehlen oder fehlerhafter Eintrag in VARO.INI oder WIN.INI !");
    }
    if (platform::fileExists(values.cDBFDir + "REORG.CTL")) {
        return refuse("Varo ist gesperrt - Bitte kontaktieren Sie Ihren Varo-Systemverwalter");
    }
    if (!platform::fileLookup("EINM95.DBF")) {
        return refuse("Varo - Bitte installieren Sie zuerst das Varo-Windows/DOS-Update auf "
                      "mind. 3.45-H / 2.85-H !");
    }
    return checkDataVersion(values);
}

// The candidate directory of a fallback: 1 TEMP, 2 TMP, 3 C:\TEMP (made first), 4 the program
// directory. An unset variable gives "", which becomes "\", the current drive's root.
std::string fallbackDirectory(int number) {
    switch (number) {
    case 1:
        return platform::environment("TEMP").value_or("");
    case 2:
        return platform::environment("TMP").value_or("");
    case 3:
        platform::makeDirectory("C:\\TEMP");
        return "C:\\TEMP";
    default:
        return platform::programDirectory();
    }
}

void checkTemporaryDirectory(StarterValues& values) {
    shared::IniFileSpec& ini = *values.oVaroIni;
    const std::string configured = ini.getStringUpper(directories, "TMPDirectory");
    // Without an entry, tempDisk keeps its value and VARO.INI is not touched.
    if (configured.empty()) {
        return;
    }
    values.tempDisk = shared::withBackslash(configured);
    platform::File::create(values.tempDisk + "TEST").close();
    int fallbacks = 0;
    // Example: the entry and TEMP fail and TMP takes the file, so fallbacks ends at 2 and TMP with
    // a backslash is written back. When all four candidates fail as well, fallbacks reaches 5.
    while (!platform::fileExists(values.tempDisk + "TEST")) {
        if (++fallbacks > 4) {
            break;
        }
        values.tempDisk = shared::withBackslash(fallbackDirectory(fallbacks));
        platform::File::create(values.tempDisk + "TEST").close();
    }
    if (fallbacks > 4) {
        nachricht("VARO.INI - Fehlerhafter Eintrag in \xB4TMPDirectory\xB4 !");
        values.tempDisk.clear();
    } else {
        ini.writeString(directories, "TMPDirectory", values.tempDisk);
    }
}

void checkLogDirectory(StarterValues& values) {
    shared::IniFileSpec& ini = *values.oVaroIni;
    std::string& logDirectory = cLogDir();
    // Cleared first, so every failure leaves the current directory as the log directory.
    logDirectory.clear();
    const std::string configured = ini.getStringUpper(directories, "LogDirectory");
    if (configured.empty()) {
        // Takes effect at the next start.
        ini.writeString(directories, "LogDirectory", platform::programDirectory());
        return;
    }
    logDirectory = shared::withBackslash(configured);
    if (!shared::testFileWorks(logDirectory)) {
        nachricht("VARO.INI - Fehlerhafter Eintrag in \xB4LogDirectory\xB4 !");
        logDirectory.clear();
    }
}

} // namespace

bool runStartUpChecks() {
    StarterValues& values = starter();
    // Short-circuits: a later check runs only when the earlier ones passed.
    if (!findSuiteIni(values) || !openDataDirectory(values) || !checkDataDirectory(values)) {
        return false;
    }
    checkTemporaryDirectory(values);
    checkLogDirectory(values);
    return true;
}

} // namespace varo::starter
