#pragma once
// SERIALMLE: the converter window's log view, a multi-line edit control that owns the serial
// port and receives its watch thread's notifications. On each one, while the converter is in
// operation, it reads the waiting characters one at a time into the telegram state machine.
#include "platform/gui/controls.hpp"
#include "serial/serial.hpp"
#include "serial/telegram_receiver.hpp"

#include <memory>

namespace varo::serial {

// What the control asks of the window that holds it (the converter window).
class ReceivingOwner {
  public:
    virtual ~ReceivingOwner() = default;
    virtual bool inBetrieb() const = 0; // in operation: received characters are read
};

class SerialMle : public gui::MultiLineEdit {
  public:
    // A new control starts the state machine in the idle state and makes its SERIAL, which
    // notifies this control. The receiver and the opener are the program's unless given.
    SerialMle(gui::Window& owner, int id, std::string_view name,
              TelegramReceiver* receiver = nullptr, PortOpener opener = platform::openSerialPort);
    ~SerialMle() override;

    std::intptr_t dispatch(const gui::Message& message) override;

    Serial& device() { return *device_; }
    // Takes a new SERIAL (nothing when empty); the one held afterwards.
    Serial& device(std::unique_ptr<Serial> value);

  protected:
    // The window ended, however it ended: its port closes, its watch thread stops.
    void ended() override;

  private:
    bool ownerInOperation() const;
    void drainPort();
    void reportReceptionEnded(unsigned error);

    TelegramReceiver& receiver_;
    std::unique_ptr<Serial> device_;
};

} // namespace varo::serial
