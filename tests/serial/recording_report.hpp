#pragma once
// A telegram report that keeps what the receiver reports: its messages and its log lines.
#include "serial/telegram_receiver.hpp"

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

} // namespace varo::test
