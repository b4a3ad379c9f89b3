#include "starter/master_data/master_data.hpp"

#include "platform/files.hpp"
#include "shared/runtime_error.hpp"
#include "starter/messages.hpp"
#include "starter/starter_values.hpp"

#include <charconv>

namespace varo::starter {

namespace {

bool inUse(const platform::DbServer* table) {
    return table != nullptr && table->used();
}

// The station's part of the name: "01" without station settings, else the record number r of
// the settings as 1 + (r - 1) div 26 and the letter 65 + (r - 1) mod 26 ("1A" to "1Z", "2A").
std::string stationPrefix(const MasterData& values) {
    if (!inUse(values.oStationSetup)) {
        return "01";
    }
    const long r = static_cast<long>(values.oStationSetup->recNo());
    return std::to_string(1 + (r - 1) / 26) + static_cast<char>(65 + (r - 1) % 26);
}

// The value of the name's last two characters as the runtime reads a number from text: leading
// blanks skipped, an optional sign, then digits; 0 when there are none.
int lastNumber(std::string_view name) {
    std::string_view digits = name.substr(name.size() < 2 ? 0 : name.size() - 2);
    while (!digits.empty() && digits.front() == ' ') {
        digits.remove_prefix(1);
    }
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::string withoutDirectory(std::string_view name) {
    const std::size_t cut = name.find_last_of("\\:");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

void nextNumber(std::string& tName, const std::string& prefix) {
    int m = lastNumber(tName) + 1;
    if (m < 0) {
        m = 0;
    }
    const int twoDigits = m % 100;
    tName = starter().tempDisk + "TEMP" + prefix + (twoDigits < 10 ? "0" : "") +
            std::to_string(twoDigits);
}

void eraseTemporaryFiles() {
    const std::string& directory = starter().tempDisk;
    for (const char* pattern : {"TEMP*.DB*", "TEMP*.NTX"}) {
        for (const platform::DirectoryEntry& entry : platform::listDirectory(directory + pattern)) {
            platform::eraseFile(directory + entry.name); // a file in use stays
        }
    }
}

bool taken(const std::string& tName) {
    return platform::fileExists(tName + ".DBF") || platform::fileExists(tName + ".NTX");
}

std::string nextTempFile(bool secondArgument) {
    MasterData& values = masterData();
    const std::string prefix = stationPrefix(values);
    if (inUse(values.oStationSetup) && lastNumber(values.tName) < 1) {
        values.tName = "TEMP" + prefix + "00";
    }
    const bool noTemporaryTableOpen = !inUse(values.temp) && !inUse(values.temp1) &&
                                      !inUse(values.temp2) && !inUse(values.temp51) &&
                                      !inUse(values.tGeraet);
    if (withoutDirectory(values.tName) > "TEMP" + prefix + "25" && values.tempDel &&
        !secondArgument && noTemporaryTableOpen) {
        values.tName = "TEMP" + prefix + "00";
        eraseTemporaryFiles();
    }
    nextNumber(values.tName, prefix);
    for (int probes = 1; taken(values.tName); ++probes) {
        nextNumber(values.tName, prefix);
        if (probes > 100) {
            eraseTemporaryFiles();
        }
        if (probes > 500) {
            nachrichtA("Fatal : Keine freien TEMP-Dateien !");
            throw shared::RecoveryBreak{};
        }
    }
    return values.tName;
}

} // namespace

std::string tempFile(int mode) {
    return mode == 0 ? masterData().tName : nextTempFile(false);
}

std::string tempFile(int mode, bool) {
    return mode == 0 ? masterData().tName : nextTempFile(true);
}

} // namespace varo::starter
