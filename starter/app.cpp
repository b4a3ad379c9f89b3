#include "starter/app.hpp"

#include "platform/gui/boxes.hpp"
#include "platform/gui/dispatch.hpp"
#include "platform/text.hpp"
#include "starter/haupt.hpp"
#include "starter/opening_dialog.hpp"
#include "starter/start_up_checks.hpp"
#include "starter/starter_values.hpp"
#include "starter/update.hpp"

#include <memory>
#include <string>

namespace varo::starter {

void appStart() {
    // The runtime conventions need no step: the German date form with four-digit years and the
    // German texts are the programs' own.
    if (!runStartUpChecks()) {
        return;
    }
    StarterValues& values = starter();
    auto haupt = std::make_shared<Haupt>();
    values.oHaupt = haupt.get(); // it has shown itself minimised
    updateCheck();
    haupt->show(gui::ShowState::minimized);
    OpeningDialog(haupt.get()).show();
    gui::processPendingEvents();
    values.oHaupt = nullptr;
    if (haupt->exists()) {
        haupt->endWindow();
    }
}

int endAfterRuntimeError(const std::exception& error) {
    const std::string text = std::string("Laufzeitfehler: ") + error.what();
    platform::consoleLine("wvarostart: " + text);
    try {
        gui::TextBox(nullptr, "wvarostart", text, gui::box::ok | gui::box::iconError).show();
    } catch (const std::exception&) {
        // The window system itself failed; the console line has told it.
    }
    return 1;
}

} // namespace varo::starter
