// Any byte stream from the serial line, with any passing of time between the bytes and a reader
// that takes packets out at any moment, keeps the state machine and the receive ring sound:
// packets of 1 to 15 characters without LF, a command exactly when the first character is "$",
// never more than 999 waiting, and the state idle or assembling between characters.
//
// Input: one byte of switches (extended logging; the duplicate window), then the stream, in
// which 0xFE n lets n tenths of a second pass and 0xFD makes the reader take every packet.
#include "platform/clock.hpp"
#include "serial/telegram_receiver.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace varo;

class SteppedClock : public platform::Clock {
  public:
    platform::LocalTime now() override {
        const auto hundredths = elapsed_.count() / 10 % (24 * 60 * 60 * 100);
        return {platform::Date::fromYmd(2010, 1, 17), static_cast<int>(hundredths / 360000),
                static_cast<int>(hundredths / 6000 % 60), static_cast<int>(hundredths / 100 % 60),
                static_cast<int>(hundredths % 100)};
    }
    std::chrono::nanoseconds steady() override { return elapsed_; }
    void sleep(std::chrono::milliseconds duration) override { elapsed_ += duration; }
    void pass(std::chrono::milliseconds duration) { elapsed_ += duration; }

  private:
    std::chrono::milliseconds elapsed_{0};
};

class NoReport : public serial::TelegramReport {
  public:
    void message(std::string_view) override {}
    void log(std::string_view) override {}
};

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkPacket(std::string_view packet) {
    check(!packet.empty() && packet.size() <= 15);
    check(packet.find('\n') == std::string_view::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    SteppedClock clock;
    platform::setClock(&clock);
    serial::ReceiveRing ring;
    NoReport report;
    std::int32_t nTimeout = 100 * (data[0] >> 1);
    bool lDebug = (data[0] & 1) != 0;
    serial::TelegramReceiver receiver(ring, report, nTimeout, lDebug);

    for (std::size_t at = 1; at < size; ++at) {
        const auto byte = data[at];
        if (byte == 0xFE && at + 1 < size) {
            clock.pass(std::chrono::milliseconds(100 * data[++at]));
            continue;
        }
        if (byte == 0xFD) {
            while (!ring.empty()) {
                checkPacket(ring.take());
            }
            continue;
        }
        const char c = static_cast<char>(byte);
        receiver.process(std::string_view(&c, 1));
        const int state = receiver.nRecvState();
        check(state == serial::TelegramReceiver::idle ||
              state == serial::TelegramReceiver::record ||
              state == serial::TelegramReceiver::command);
        check(ring.assembling().size() <= 15);
        check(state != serial::TelegramReceiver::command || ring.assembling().starts_with('$'));
        check(state != serial::TelegramReceiver::record || !ring.assembling().starts_with('$'));
        check(ring.waiting() <= 999);
        check(receiver.cTrace().size() <= 20);
    }
    while (!ring.empty()) {
        checkPacket(ring.take());
    }
    platform::setClock(nullptr);
    return 0;
}
