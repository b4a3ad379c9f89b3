#pragma once
// A telegram report that keeps what the receiver reports: its messages and its log lines; and
// the receive side built around it.
#include "serial/receive_ring.hpp"
#include "serial/telegram_receiver.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::test {

class RecordingReport : public serial::TelegramReport {
  public:
    void message(std::string_view text) override {
        messages.emplace_back(text);
        if (onMessage) {
            onMessage();
        }
    }
    void log(std::string_view text) override { logs.emplace_back(text); }
    std::vector<std::string> messages;
    std::vector<std::string> logs;
    std::function<void()> onMessage; // called after each message is kept
};

// The receive side as the converter holds it: the ring, the recording report and the state
// machine, with the duplicate window and the debug switch at their defaults.
struct RecordingReceiver {
    // The packets waiting in the ring, taken out as the converter window's timer takes them.
    std::vector<std::string> taken() {
        std::vector<std::string> packets;
        while (!ring.empty()) {
            packets.push_back(ring.take());
        }
        return packets;
    }

    serial::ReceiveRing ring;
    RecordingReport report;
    std::int32_t nTimeout = 1000;
    bool lDebug = false;
    serial::TelegramReceiver receiver{ring, report, nTimeout, lDebug};
};

} // namespace varo::test
