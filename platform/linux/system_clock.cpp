#include "platform/clock.hpp"

#include <ctime>
#include <thread>

namespace varo::platform {

namespace {
class LinuxClock final : public Clock {
  public:
    LocalTime now() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local{};
        localtime_r(&ts.tv_sec, &local);
        LocalTime time;
        time.date = Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        time.hour = local.tm_hour;
        time.minute = local.tm_min;
        time.second = local.tm_sec;
        time.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
        return time;
    }
    std::chrono::nanoseconds steady() override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
    void sleep(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};
} // namespace

Clock& systemClock() {
    static LinuxClock instance;
    return instance;
}

} // namespace varo::platform
