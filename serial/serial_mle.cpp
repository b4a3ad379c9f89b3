#include "serial/serial_mle.hpp"

#include "serial/receiving.hpp"

namespace varo::serial {

SerialMle::SerialMle(gui::Window& owner, int id, std::string_view name, TelegramReceiver* receiver,
                     PortOpener opener)
    : gui::MultiLineEdit(owner, id, name),
      receiver_(receiver != nullptr ? *receiver : receiving().receiver) {
    receiver_.resetState();
    device_ = std::make_unique<Serial>(messageTarget(), std::move(opener));
}

SerialMle::~SerialMle() {
    // The watch thread stops while the control is whole: a notification it is delivering
    // meanwhile is still handled here.
    device_.reset();
}

Serial& SerialMle::device(std::unique_ptr<Serial> value) {
    if (value) {
        device_ = std::move(value);
    }
    return *device_;
}

// A window destroyed in operation (by the error handler after a runtime error) must not keep the
// port: a converter window opened afterwards could not open it. The control has no peer any
// more, so a notification that the watch thread is delivering while it stops reaches nobody.
// The device stays, closed, for whatever still asks it.
void SerialMle::ended() {
    device_->close();
}

std::intptr_t SerialMle::dispatch(const gui::Message& message) {
    const std::intptr_t result = gui::MultiLineEdit::dispatch(message);
    if (message.number == wmCommWatchFailed) {
        reportReceptionEnded(static_cast<unsigned>(message.wParam));
        return result;
    }
    if (!ownerInOperation() || message.number != wmCommNotify) {
        return result;
    }
    drainPort();
    return result;
}

bool SerialMle::ownerInOperation() const {
    const auto* owner = dynamic_cast<const ReceivingOwner*>(&ownerWindow());
    return owner != nullptr && owner->inBetrieb();
}

// One character at a time for as long as the driver reports any, so that characters that
// arrive meanwhile are read in the same call. A read that returns nothing (it failed; SERIAL
// has the error) still goes to the state machine, but ends the call: the queue would report
// the same characters again and the GUI thread would never get away.
void SerialMle::drainPort() {
    while (device_->receiverPending() != 0) {
        const std::string c = device_->read(1);
        receiver_.process(c);
        if (c.empty()) {
            return;
        }
    }
}

void SerialMle::reportReceptionEnded(unsigned error) {
    const std::string text =
        "Serielle Schnittstelle empf\xE4ngt nicht mehr - Fehler " + std::to_string(error);
    receiver_.report().message(text);
    receiver_.report().log("FEHLER - " + text);
}

} // namespace varo::serial
