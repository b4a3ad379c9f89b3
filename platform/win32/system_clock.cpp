#include "platform/clock.hpp"

#include <windows.h>

namespace varo::platform {

namespace {
class Win32Clock final : public Clock {
  public:
    LocalTime now() override {
        SYSTEMTIME local{};
        GetLocalTime(&local);
        LocalTime time;
        time.date = Date::fromYmd(local.wYear, local.wMonth, local.wDay);
        time.hour = local.wHour;
        time.minute = local.wMinute;
        time.second = local.wSecond;
        time.hundredths = local.wMilliseconds / 10;
        return time;
    }
    std::chrono::nanoseconds steady() override {
        LARGE_INTEGER frequency{}, counter{};
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&counter);
        const auto seconds = counter.QuadPart / frequency.QuadPart;
        const auto rest = counter.QuadPart % frequency.QuadPart;
        return std::chrono::seconds(seconds) +
               std::chrono::nanoseconds(rest * 1'000'000'000 / frequency.QuadPart);
    }
    void sleep(std::chrono::milliseconds duration) override {
        Sleep(static_cast<DWORD>(duration.count()));
    }
};
} // namespace

Clock& systemClock() {
    static Win32Clock instance;
    return instance;
}

} // namespace varo::platform
