#include "platform/gui/boxes.hpp"

#include "platform/gui/window.hpp"

namespace varo::platform::gui {

void messageBeep(unsigned type) {
    backend().messageBeep(type);
}

int TextBox::show() const {
    Peer* owner = owner_ != nullptr ? owner_->peer() : nullptr;
    return backend().messageBox(owner, caption_, text_, type_);
}

ErrorBox::ErrorBox(Window* owner, std::string_view text)
    : TextBox(owner, owner != nullptr ? owner->caption() : std::string(), text,
              box::ok | box::iconError) {}

} // namespace varo::platform::gui
