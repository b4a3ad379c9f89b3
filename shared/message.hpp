#pragma once
// NACHRICHT, the converter's one way to tell the user something: a line with the time in the
// message window and the shell window's status bar while the message window is active, else the
// information box "Hinweis"; with NoMsgPopUp nothing at all.
#include <string_view>

namespace varo::shared {

// Shows the text; always true.
bool nachricht(std::string_view text);
// With a second argument (whatever its value) the text goes to the information box.
bool nachricht(std::string_view text, bool force);

} // namespace varo::shared
