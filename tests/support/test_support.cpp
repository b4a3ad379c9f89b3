#include "tests/support/test_support.hpp"

#include "tests/support/windows_root.hpp"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace varo::test {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = fs::temp_directory_path() /
                         ("varo-test-" + std::to_string(random()) + "-" +
                          std::to_string(counter.fetch_add(1)));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

ScratchWorld::ScratchWorld() : previousCwd_(fs::current_path()) {
    useWindowsRoot(dir_.path(), previousRoot_, hadRoot_);
    fs::current_path(dir_.path());
}

ScratchWorld::~ScratchWorld() {
    std::error_code ignored;
    fs::current_path(previousCwd_, ignored);
    restoreWindowsRoot(previousRoot_, hadRoot_);
}

std::string ScratchWorld::windowsPath() const { return windowsPathOf(dir_.path()); }

void ScratchWorld::writeFile(const std::string& relative, const std::string& bytes) const {
    auto target = dir_.path() / relative;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ScratchWorld::readFile(const std::string& relative) const {
    std::ifstream in(dir_.path() / relative, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {
constexpr std::chrono::nanoseconds dayLength = std::chrono::hours(24);
}

ManualClock::ManualClock(platform::LocalTime start, std::chrono::nanoseconds stepPerReading)
    : day_(start.date),
      sinceMidnight_(std::chrono::hours(start.hour) + std::chrono::minutes(start.minute) +
                     std::chrono::seconds(start.second) +
                     std::chrono::milliseconds(start.hundredths * 10)),
      step_(stepPerReading) {}

platform::LocalTime ManualClock::now() {
    platform::LocalTime time;
    const auto rest = sinceMidnight_;
    time.date = day_;
    time.hour = static_cast<int>(rest / std::chrono::hours(1));
    time.minute = static_cast<int>(rest % std::chrono::hours(1) / std::chrono::minutes(1));
    time.second = static_cast<int>(rest % std::chrono::minutes(1) / std::chrono::seconds(1));
    time.hundredths =
        static_cast<int>(rest % std::chrono::seconds(1) / std::chrono::milliseconds(10));
    return time;
}

std::chrono::nanoseconds ManualClock::steady() {
    auto reading = steady_;
    advance(step_);
    return reading;
}

void ManualClock::sleep(std::chrono::milliseconds duration) { advance(duration); }

void ManualClock::advance(std::chrono::nanoseconds by) {
    sinceMidnight_ += by;
    const auto days = sinceMidnight_ / dayLength;
    day_ = day_ + static_cast<int>(days);
    sinceMidnight_ -= days * dayLength;
    steady_ += by;
}

ClockScope::ClockScope(platform::Clock& clock) { platform::setClock(&clock); }
ClockScope::~ClockScope() { platform::setClock(nullptr); }

} // namespace varo::test
