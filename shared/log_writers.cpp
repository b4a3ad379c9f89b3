#include "shared/log_writers.hpp"

#include "platform/clock.hpp"
#include "platform/files.hpp"

namespace varo::shared {

namespace {

// "17.01.2010 | 08:05:09 | ": date and time from one reading, so a line written at midnight
// never pairs the new day with the old time.
std::string stamp() {
    const platform::LocalTime now = platform::clock().now();
    return now.date.text() + " | " + platform::timeText(now) + " | ";
}

bool append(std::string_view fileName, const std::string& lines) {
    return platform::appendWithRetry(logState().cLogDir + std::string(fileName), lines);
}

} // namespace

void LogRing::add(std::string line) {
    ++nLogRing_;
    aLogRing_[static_cast<std::size_t>(nLogRing_ - 1)] = std::move(line);
    if (nLogRing_ == slots) {
        nLogRing_ = 0;
    }
}

const std::string& LogRing::slot(int number) const {
    return aLogRing_.at(static_cast<std::size_t>(number - 1));
}

std::vector<std::string> LogRing::oldestFirst() const {
    std::vector<std::string> lines;
    lines.reserve(slots);
    for (int i = 0; i < slots; ++i) {
        lines.push_back(aLogRing_[static_cast<std::size_t>((nLogRing_ + i) % slots)]);
    }
    return lines;
}

LogState& logState() {
    static LogState state;
    return state;
}

// A line that a locked FMSLOG.TXT cost could be the only trace of a telegram: the next line that
// gets through says how many are missing before it.
bool logFile(std::string_view text) {
    LogState& state = logState();
    std::string lines;
    if (state.droppedLines > 0) {
        lines = stamp() +
                ">>> FMSLOG.TXT war nicht beschreibbar: " + std::to_string(state.droppedLines) +
                " Zeile(n) fehlen\r\n";
    }
    lines += stamp() + std::string(text) + "\r\n";
    if (append("FMSLOG.TXT", lines)) {
        state.droppedLines = 0;
    } else {
        ++state.droppedLines;
    }
    state.logRing.add(stamp() + std::string(text));
    return true;
}

bool logFile1(std::string_view text) {
    return logStationLine("LOG.TXT", "???", text);
}

bool logStationLine(std::string_view fileName, std::string_view station, std::string_view text) {
    append(fileName, stamp() + ">" + std::string(station) + "< | " + std::string(text) + "\r\n");
    return true;
}

} // namespace varo::shared
