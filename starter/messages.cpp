#include "starter/messages.hpp"

#include "platform/gui/boxes.hpp"
#include "platform/system.hpp"
#include "shared/log_writers.hpp"
#include "starter/net_logon.hpp"
#include "starter/starter_values.hpp"

#include <utility>

namespace varo::starter {

namespace {

bool infoBox(gui::Window* owner, std::string_view text) {
    gui::InfoBox(owner, "Hinweis", text).show();
    return true;
}

} // namespace

bool nachricht(std::string_view text) {
    return infoBox(nullptr, text);
}

bool nachricht(std::string_view text, bool) {
    return infoBox(nullptr, text);
}

bool nachrichtA(std::string_view text) {
    return infoBox(starter().oHaupt, text);
}

void myQuit() {
    // The last step of a refused start: a request to end at one of its boxes ends the start, it
    // does not begin the way out once more.
    if (std::exchange(starter().quitRun, true)) {
        return;
    }
    netLogoff();
}

bool logFile(std::string_view text) {
    return shared::logStationLine("LOG.TXT", platform::networkName(), text);
}

bool logFile(std::string_view text, bool) {
    return shared::logStationLine("LOG.SEC", platform::networkName(), text);
}

} // namespace varo::starter
