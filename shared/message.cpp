#include "shared/message.hpp"

#include "platform/clock.hpp"
#include "platform/gui/boxes.hpp"
#include "shared/msg_win.hpp"
#include "shared/program_windows.hpp"

namespace varo::shared {

namespace {

bool show(std::string_view text, bool boxAsked) {
    ProgramWindows& windows = programWindows();
    MsgWin* window = windows.oMsgWin;
    if (boxAsked || window == nullptr || !window->winAktiv) {
        if (!windows.lNoMsgPopUp) {
            gui::InfoBox(nullptr, "Hinweis", text).show();
        }
        return true;
    }
    if (windows.lMsgPopUp) {
        window->show();
        window->toTop();
    }
    const std::string line = platform::timeText() + " " + std::string(text);
    for (std::size_t i = 0; i + 1 < window->odcz.size(); ++i) {
        window->odcz[i]->setCaption(window->odcz[i + 1]->caption());
    }
    window->odcz.back()->setCaption(line);
    if (windows.oHaupt != nullptr) {
        windows.oHaupt->statusMessage(gui::HyperLabel{"MESSAGE", "", line, ""}, 2);
    }
    return true;
}

} // namespace

bool nachricht(std::string_view text) {
    return show(text, false);
}
bool nachricht(std::string_view text, bool) {
    return show(text, true);
}

} // namespace varo::shared
