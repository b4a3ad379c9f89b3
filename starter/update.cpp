#include "starter/update.hpp"

#include "platform/files.hpp"
#include "platform/gui/dispatch.hpp"
#include "platform/gui/graphics.hpp"
#include "resources/starter_dialogs.hpp"
#include "starter/file_version.hpp"
#include "starter/messages.hpp"
#include "starter/starter_values.hpp"

#include <memory>
#include <optional>

namespace varo::starter {

namespace {

namespace ids = resources::update;

constexpr std::string_view programFile = "WVARO.EXE";
constexpr std::string_view versionNote = "VAROVER.INF";
constexpr std::string_view browserLibrary = "bBrw20.dll";
constexpr std::string_view serverLibrary = "bServ20.dll";

std::string master(std::string_view name) {
    return starter().cDBFDir + std::string(name);
}

std::string workstation(std::string_view name) {
    return ".\\" + std::string(name);
}

// The whole text of a version note when it is listed, else empty.
std::string noteText(const std::string& path) {
    if (platform::listDirectory(path).empty()) {
        return {};
    }
    platform::File file = platform::File::open(path, platform::Access::read);
    std::string text;
    for (std::string chunk = file.read(65536); !chunk.empty(); chunk = file.read(65536)) {
        text += chunk;
    }
    return text;
}

std::string versionLine(std::string_view what, const FileStamp& stamp) {
    return std::string(what) + " vom " + stamp.date.text() + " um " + stamp.time;
}

bool forcedUpdate() {
    const auto& varoIni = starter().oVaroIni;
    return varoIni && varoIni->getStringUpper("VaroUpdate", "Force") == "YES";
}

void offer(const std::string& installed, const std::string& offered) {
    StarterValues& values = starter();
    if (values.oHaupt != nullptr) {
        values.oHaupt->hide();
    }
    values.oUpdate = std::make_shared<Update>();
    Update& dialog = *values.oUpdate;
    dialog.odcAlt->setCaption(installed);
    dialog.odcNeu->setCaption(offered);
    if (forcedUpdate()) {
        dialog.occPushButton2->hide();
        if (values.oHaupt != nullptr) {
            values.oHaupt->disable();
        }
    }
    dialog.show();
}

// A box of the install. The install runs to its end once begun, so that no program stands beside
// older libraries that no later start would mend: a request of the system to end ends the box
// that waits for its answer, and each box after it at once, but no copy.
void tell(std::string_view text) {
    if (endRequested()) {
        gui::LoopTarget::ofThisThread().end();
    }
    try {
        nachricht(text);
    } catch (const gui::LoopEnded&) {
        // The request is noted (endRequested): the start ends once the install is done.
    }
}

// A library is copied only when both copies are listed and the master is newer.
void updateLibrary(std::string_view name, std::string_view success) {
    const auto masterStamp = listedStamp(master(name));
    const auto workstationStamp = listedStamp(workstation(name));
    if (masterStamp && workstationStamp && isNewer(*masterStamp, *workstationStamp) &&
        platform::replaceWithCopy(master(name), workstation(name))) {
        tell(success);
    }
}

void install() {
    // The copy goes to a temporary file and then takes the program's place in one step, so a
    // copy that breaks off leaves the old program whole.
    if (!platform::replaceWithCopy(master(programFile), workstation(programFile))) {
        tell("Zugriffsfehler auf die lokale WVARO.EXE !");
        return;
    }
    tell("Update wurde erfolgreich durchgef\xFChrt !");
    if (!platform::listDirectory(master(versionNote)).empty()) {
        platform::replaceWithCopy(master(versionNote), workstation(versionNote));
    }
    updateLibrary(browserLibrary, "Update von bBrw20.dll wurde erfolgreich durchgef\xFChrt !");
    updateLibrary(serverLibrary, "Update von bServ20.dll wurde erfolgreich durchgef\xFChrt !");
}

} // namespace

Update::Update() : gui::DialogWindow(nullptr, "Update", true) {
    odcFixedText1 = &bind<gui::FixedText>(ids::fixedText1, "FIXEDTEXT1");
    odcAlt = &bind<gui::FixedText>(ids::alt, "ALT");
    odcNeu = &bind<gui::FixedText>(ids::neu, "NEU");
    odcNeu->setTextColour(gui::predefinedColour(4));
    occPushButton1 = &bind<gui::PushButton>(ids::pushButton1, "PUSHBUTTON1");
    occPushButton2 = &bind<gui::PushButton>(ids::pushButton2, "PUSHBUTTON2");
    onButton(ids::pushButton1, [this] { pushButton1(); });
    onButton(ids::pushButton2, [this] { pushButton2(); });
}

void Update::pushButton1() {
    install();
    endDialog();
    // A request to end that came during the install ends the start now, as at any other box:
    // the loop's next step ends it, and so no request is left over for the boxes of the way out.
    if (endRequested()) {
        gui::LoopTarget::ofThisThread().end();
        gui::processPendingEvents();
    }
}

void Update::pushButton2() {
    endDialog();
}

bool Update::queryClose() {
    return occPushButton2->isVisible();
}

void updateCheck() {
    const auto masterProgram = listedStamp(master(programFile));
    const auto workstationProgram = listedStamp(workstation(programFile));
    if (!masterProgram || !workstationProgram) {
        return;
    }
    if (isNewer(*masterProgram, *workstationProgram)) {
        offer(versionLine("Bestehende Varo-Version", *workstationProgram) + " " +
                  noteText(workstation(versionNote)),
              versionLine("N E U E Varo-Version", *masterProgram) + " " +
                  noteText(master(versionNote)));
        return;
    }
    // A missing master library has the empty date, which is older than any copy.
    const FileStamp masterLibrary = listedStamp(master(browserLibrary)).value_or(FileStamp{});
    const auto workstationLibrary = listedStamp(workstation(browserLibrary));
    if (workstationLibrary && isNewer(masterLibrary, *workstationLibrary)) {
        offer(versionLine("Bestehende DLL-Version", *workstationLibrary),
              versionLine("N E U E DLL-Version", masterLibrary));
    }
}

} // namespace varo::starter
