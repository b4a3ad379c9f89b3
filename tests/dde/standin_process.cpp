#include "tests/dde/standin_process.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace varo::test {

namespace {
constexpr auto longestWait = std::chrono::seconds(10);
constexpr auto pollInterval = std::chrono::milliseconds(10);
} // namespace

std::string uniqueServiceName() {
    static const std::string name = "Varo" + std::to_string(std::random_device{}() % 1000000000);
    return name;
}

std::vector<std::string> pokesOnly(const std::vector<std::string>& records) {
    std::vector<std::string> pokes;
    for (const std::string& line : records) {
        const std::string rest = line.substr(line.find(' ') + 1);
        if (rest != "end") {
            pokes.push_back(rest);
        }
    }
    return pokes;
}

StandInProcess::StandInProcess(std::filesystem::path recordFile, StandInSettings settings)
    : recordFile_(std::move(recordFile)) {
    std::error_code ignored;
    std::filesystem::remove(recordFile_, ignored);
    start(settings);
    const auto until = std::chrono::steady_clock::now() + longestWait;
    while (!std::filesystem::exists(recordFile_)) {
        if (!running() || std::chrono::steady_clock::now() > until) {
            end(false);
            throw std::runtime_error("the DDE stand-in did not come up");
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

StandInProcess::~StandInProcess() {
    end(true);
}

void StandInProcess::stop() {
    end(true);
}

void StandInProcess::kill() {
    end(false);
}

std::vector<std::string> StandInProcess::records() const {
    std::ifstream in(recordFile_, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> StandInProcess::waitForRecords(std::size_t count) const {
    const auto until = std::chrono::steady_clock::now() + longestWait;
    auto lines = records();
    while (lines.size() < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(pollInterval);
        lines = records();
    }
    return lines;
}

} // namespace varo::test
