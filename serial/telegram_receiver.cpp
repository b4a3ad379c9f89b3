#include "serial/telegram_receiver.hpp"

#include "platform/clock.hpp"
#include "serial/klartext.hpp"

#include <cstdlib>

namespace varo::serial {

namespace {

constexpr std::size_t longestPacket = 15;
constexpr std::size_t traceLine = 21; // raw characters per TRACEDATA line

// The seconds-of-day clock in whole hundredths, so that equal times compare exactly.
std::int64_t hundredthsOfDay() {
    const platform::LocalTime now = platform::clock().now();
    return ((std::int64_t{now.hour} * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths;
}

} // namespace

TelegramReceiver::TelegramReceiver(ReceiveRing& ring, TelegramReport& report,
                                   const std::int32_t& nTimeout, const bool& lDebug)
    : ring_(ring), report_(report), nTimeout_(nTimeout), lDebug_(lDebug) {}

void TelegramReceiver::process(std::string_view c) {
    if (lDebug_) {
        cTrace_ += c;
        if (cTrace_.size() >= traceLine) {
            report_.log("TRACEDATA:" + klartext(cTrace_));
            cTrace_.clear();
        }
    }
    if (c == "\n") {
        return;
    }
    switch (nRecvState_) {
    case idle:
        // A CR here is no terminator: it opens a data record whose first character is CR.
        nRecvState_ = c == "$" ? command : record;
        ring_.assembling() = c;
        return;
    case command:
    case record:
        if (c == "\r") {
            complete(nRecvState_ == command);
            return;
        }
        ring_.assembling() += c;
        if (ring_.assembling().size() > longestPacket) {
            fault();
        }
        return;
    default:
        return; // completing: dropped
    }
}

void TelegramReceiver::complete(bool isCommand) {
    nRecvState_ = completing;
    const std::string n = std::to_string(ring_.nBuffer());
    const std::string text = ring_.assembling();
    const std::int64_t elapsed = std::abs(hundredthsOfDay() - nLastAccepted_) * 10; // ms
    const std::string t = std::to_string(elapsed);
    const std::string logged = " | " + klartext(text + "\r") + " (TI=" + t + ")";

    if (text == cLastBuffer_ && elapsed <= nTimeout_) {
        if (lDebug_) {
            const std::string d = isCommand ? "Kommando Duplikat  empfangen - BUFFER="
                                            : "Duplikat  empfangen - BUFFER=";
            report_.message(d + n + " (" + t + ")");
            report_.log(d + n + logged);
        }
    } else if (ring_.full()) {
        refuseWhenFull(ring_.nBuffer(), text);
    } else {
        if (lDebug_) {
            const std::string a =
                isCommand ? "Kommando empfangen - BUFFER=" : "Datensatz empfangen - BUFFER=";
            report_.message(a + n + " (" + t + ")");
            report_.log(a + n + logged);
        }
        nLastAccepted_ = hundredthsOfDay();
        cLastBuffer_ = text;
        ring_.accept();
    }
    // After an accepted packet the next slot, else the packet's own slot, which discards it.
    ring_.assembling().clear();
    nRecvState_ = idle;
}

// The ring holds 999 packets that the converter window has not yet taken: the new packet is
// given up, the waiting ones are kept, and the packet is not remembered as accepted.
void TelegramReceiver::refuseWhenFull(int slot, const std::string& text) {
    const std::string n = std::to_string(slot);
    report_.message("Empfangspuffer voll - Datenpaket verworfen - BUFFER=" + n);
    report_.log("FEHLER - Empfangspuffer voll - BUFFER=" + n + " | " + klartext(text + "\r"));
}

void TelegramReceiver::fault() {
    const std::string n = std::to_string(ring_.nBuffer());
    const std::string text = ring_.assembling();
    report_.message("Fehlerhaftes Datenpaket empfangen - BUFFER=" + n);
    report_.log("FEHLER - BUFFER=" + n + " | " + klartext(text));
    ring_.assembling().clear();
    nRecvState_ = idle;
    nLastAccepted_ = 0;
    cLastBuffer_.clear();
}

} // namespace varo::serial
