#pragma once
// The modal boxes: information, question and error. While a box is shown, events keep being
// processed; the call returns the id of the button chosen (box::idOk, box::idYes ...).
#include "platform/gui/backend.hpp"

#include <string>
#include <string_view>

namespace varo::platform::gui {

class Window;

// The sound of a message box of this type, without a box.
void messageBeep(unsigned type);

class TextBox {
  public:
    // type: the Windows message-box style (box::yesNo | box::iconQuestion is 36).
    TextBox(Window* owner, std::string_view caption, std::string_view text, unsigned type)
        : owner_(owner), caption_(caption), text_(text), type_(type) {}
    int show() const;

  private:
    Window* owner_;
    std::string caption_;
    std::string text_;
    unsigned type_;
};

// An information box with one OK button.
class InfoBox : public TextBox {
  public:
    InfoBox(Window* owner, std::string_view caption, std::string_view text)
        : TextBox(owner, caption, text, box::ok | box::iconInformation) {}
};

// An error box with one OK button, captioned like its owner.
class ErrorBox : public TextBox {
  public:
    ErrorBox(Window* owner, std::string_view text);
};

} // namespace varo::platform::gui
