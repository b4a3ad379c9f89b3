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

void append(std::string_view fileName, const std::string& line) {
    platform::appendWithRetry(logState().cLogDir + std::string(fileName), line + "\r\n");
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

bool logFile(std::string_view text) {
    append("FMSLOG.TXT", stamp() + std::string(text));
    logState().logRing.add(stamp() + std::string(text));
    return true;
}

bool logFile1(std::string_view text) {
    return logStationLine("LOG.TXT", "???", text);
}

bool logStationLine(std::string_view fileName, std::string_view station, std::string_view text) {
    append(fileName, stamp() + ">" + std::string(station) + "< | " + std::string(text));
    return true;
}

} // namespace varo::shared
