#pragma once
// The converter's program-wide values: the version, the choice lists, the line settings and the
// switches that start-up loads from the settings store, and the restart count.
#include "shared/ini_file_spec.hpp"

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace varo::serial {

class MyIpcClient;

inline constexpr std::string_view programVersion = "1.0-17.01.10-Build001";

// The caption of the shell window, which the single-instance test looks for.
std::string instanceCaption();

struct ParityChoice {
    std::string_view name;
    int code;
};

struct ConverterValues {
    static constexpr std::array<std::string_view, 9> aPorts = {
        "Com1", "Com2", "Com3", "Com4", "Com5", "Com6", "Com7", "Com8", "Com9"};
    static constexpr std::array<int, 7> aBaud = {300, 1200, 2400, 4800, 9600, 14400, 19200};
    static constexpr std::array<ParityChoice, 5> aParity = {
        {{"Even", 2}, {"Mark", 3}, {"None", 0}, {"Odd", 1}, {"Space", 4}}};

    bool lAutostart = false;
    std::string cPort = "Com2";
    int nBaud = 9600;
    std::string cParity = "None";
    int nParity = 0;
    std::string cDatabits = "8";
    std::string cStopbits = "0";
    int nAuswerter = 1;
    int nTimeout = 1000; // the duplicate window in milliseconds
    bool lNoSerialAutostart = false;
    bool lDebug = false;
    int nSuppressStart = 0; // second of the day at which the packet suppression began
    std::string cTmpDir;    // with a trailing backslash, or empty
    std::optional<shared::IniFileSpec> oSuiteIni;
    int nRestarts = 0;
    // The shell window's client of the scanner conversation (its OIPC), once the shell is built.
    MyIpcClient* oIpc = nullptr;
};

// The values of this process; start-up sets them.
ConverterValues& converter();

// Set when the system asks the program to end (from the termination watch's thread, before the
// shell is told): the converter window stops forwarding at once, so that the end waits for the
// poke under way at most, not for every packet that waits.
std::atomic<bool>& endRequested();

// The parity code of a name; letter case counts, any other text gives 0 (None).
int parityCode(std::string_view name);

} // namespace varo::serial
