#pragma once
// The message window's dialog, in the form each program carries.
#include "platform/gui/resources.hpp"

namespace varo::resources {

// "Msg_Win": five lines under the caption "Varo - Nachrichtenfenster". The converter's window
// has a system menu and a minimise box; the starter's older one has neither and another place.
platform::gui::DialogTemplate serialMessageWindow();
platform::gui::DialogTemplate starterMessageWindow();

} // namespace varo::resources
