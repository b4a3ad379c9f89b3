#pragma once
// The log writers of the common library and the program-wide values they keep: the log
// directory and the log ring, the 15 newest lines of FMSLOG.TXT that the converter window shows.
// Log lines are Windows-1252 bytes ending in CR LF, appended through the open with retry: a file
// that stays locked for 3 seconds costs the line, silently.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace varo::shared {

// Slots 1 to 15, written in turn; nLogRing is the slot written last, or 0 at start and right
// after slot 15 was written. So the oldest line is in slot nLogRing + 1 (slot 1 when nLogRing is
// 0) and the newest in slot nLogRing (slot 15 when it is 0).
class LogRing {
  public:
    static constexpr int slots = 15;

    void add(std::string line);
    int nLogRing() const { return nLogRing_; }
    const std::string& slot(int number) const; // 1 to 15, else std::out_of_range
    // All 15 slots from the oldest line to the newest; slots never written are empty texts.
    std::vector<std::string> oldestFirst() const;

  private:
    std::array<std::string, slots> aLogRing_;
    int nLogRing_ = 0;
};

// The program-wide values of the log writers. Start-up sets cLogDir; the ring starts empty. All
// readers and writers run on the GUI thread.
struct LogState {
    std::string cLogDir; // with a trailing backslash, or "" for the current directory
    LogRing logRing;
    int droppedLines = 0; // lines lost to FMSLOG.TXT since the last one that reached it
};
LogState& logState();

// Appends "date | time | text" to FMSLOG.TXT in cLogDir, then puts the same line, with date and
// time read afresh and without CR LF, into the log ring, also when the file stayed locked. The
// first line that reaches the file after lines were lost comes after a line that counts them
// (only in the file). Always true.
bool logFile(std::string_view text);

// Appends the station line "date | time | >???< | text" to LOG.TXT in cLogDir; the log ring is
// not touched. Always true.
bool logFile1(std::string_view text);

// Appends the station line "date | time | >station< | text" to the file of that name in
// cLogDir. Always true.
bool logStationLine(std::string_view fileName, std::string_view station, std::string_view text);

} // namespace varo::shared
