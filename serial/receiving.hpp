#pragma once
// The converter's receive ring and receive state: program-wide, kept across converter windows.
// The receiving edit control writes the ring through the state machine; the converter window's
// timer takes the packets out (nRead). Everything here runs on the GUI thread.
#include "serial/receive_ring.hpp"
#include "serial/telegram_receiver.hpp"

namespace varo::serial {

// The state machine's messages go through NACHRICHT, its log lines through LOG_FILE.
class ProgramReport : public TelegramReport {
  public:
    void message(std::string_view text) override;
    void log(std::string_view text) override;
};

struct Receiving {
    ReceiveRing aBuffer; // with nBuffer and nRead
    ProgramReport report;
    // Reads the duplicate window nTimeout and the extended-logging switch lDebug of converter().
    TelegramReceiver receiver;
    Receiving();
};

// The values of this process.
Receiving& receiving();

} // namespace varo::serial
