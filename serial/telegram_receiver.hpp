#pragma once
// The telegram state machine: cuts the characters read from the serial port into serial data
// packets (1 to 15 characters ended by CR, LF dropped everywhere, a leading "$" marks a command),
// drops a repeat of the last accepted packet within the duplicate window (counted from that
// packet's acceptance), and stores each accepted packet in the receive ring. With extended
// logging it logs every packet it completes and traces the raw characters.
//
// The time of day comes from the platform clock with hundredths of a second; the window compares
// times of day only, so a repeat just after midnight of a packet accepted just before is new.
#include "serial/receive_ring.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace varo::serial {

// Where the state machine's messages (NACHRICHT) and log lines (LOG_FILE) go.
class TelegramReport {
  public:
    virtual ~TelegramReport() = default;
    virtual void message(std::string_view text) = 0;
    virtual void log(std::string_view text) = 0;
};

class TelegramReceiver {
  public:
    // idle: no packet begun; record and command: a data record or command is being assembled;
    // completing: its CR is being processed (characters that a nested run reads then are dropped).
    enum State { idle = 0, record = 1, completing = 2, command = 3 };

    // nTimeout (the duplicate window in ms) and lDebug (extended logging) are the program's
    // values, read at each use.
    TelegramReceiver(ReceiveRing& ring, TelegramReport& report, const std::int32_t& nTimeout,
                     const bool& lDebug);

    // A new receiving control starts in the idle state; the ring, the last accepted packet and
    // the trace stay.
    void resetState() { nRecvState_ = idle; }

    // One READ result: one character, or the empty text of a failed read (which opens a data
    // record with an empty text in the idle state and adds nothing later).
    void process(std::string_view c);

    int nRecvState() const { return nRecvState_; }
    const std::string& cLastBuffer() const { return cLastBuffer_; }
    const std::string& cTrace() const { return cTrace_; }
    ReceiveRing& ring() { return ring_; }
    TelegramReport& report() { return report_; }

  private:
    void complete(bool isCommand);
    void refuseWhenFull(int n, const std::string& text);
    void fault();

    ReceiveRing& ring_;
    TelegramReport& report_;
    const std::int32_t& nTimeout_;
    const bool& lDebug_;
    int nRecvState_ = idle;
    std::string cLastBuffer_;
    std::int64_t nLastAccepted_ = 0; // hundredths of a second since midnight; 0 at start
    std::string cTrace_;
};

} // namespace varo::serial
