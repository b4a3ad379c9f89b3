#include "serial/extras.hpp"

#include "platform/settings.hpp"
#include "shared/message.hpp"
#include "shared/program_windows.hpp"

namespace varo::serial {

namespace {

struct Switch {
    gui::CheckBox* Extras::*box;
    const char* valueName;
};
constexpr Switch switches[] = {
    {&Extras::msgPopUp, "MsgPopUp"},
    {&Extras::noMsgPopUp, "NoMsgPopUp"},
    {&Extras::noSerialAutostart, "NoSerialAutostart"},
};

} // namespace

Extras::Extras(gui::Window* owner) : DialogWindow(owner, "Extras", true) {
    msgPopUp = &bind<gui::CheckBox>(100, "MSGPOPUP");
    msgPopUp->setCaption("Nachrichtenfenster bei Meldung einblenden");
    noMsgPopUp = &bind<gui::CheckBox>(101, "NOMSGPOPUP");
    noMsgPopUp->setCaption("Nachrichtenfenster nicht anzeigen");
    noSerialAutostart = &bind<gui::CheckBox>(102, "NOSERIALAUTOSTART");
    noSerialAutostart->setCaption("Vorhandene Meldungen bei Autostart unterdr\xfc"
                                  "cken");
    okButton = &bind<gui::PushButton>(103, "OK");
    okButton->setCaption("\xdc"
                         "bernehmen");
    abbruchButton = &bind<gui::PushButton>(104, "ABBRUCH");
    abbruchButton->setCaption("Abbruch");
    onButton(103, [this] { ok(); });
    onButton(104, [this] { abbruch(); });
    setCaption("Extras");
    setHyperLabel(gui::HyperLabel{"EXTRAS", "Extras", {}, {}});
    postInit();
}

void Extras::postInit() {
    const std::string& subkey = shared::programWindows().settingsSubkey;
    for (const Switch& entry : switches) {
        (this->*entry.box)->setChecked(platform::queryRTRegInt(subkey, entry.valueName) != 0);
    }
}

void Extras::ok() {
    const std::string& subkey = shared::programWindows().settingsSubkey;
    for (const Switch& entry : switches) {
        platform::setRTRegInt(subkey, entry.valueName, (this->*entry.box)->checked() ? 1 : 0);
    }
    shared::nachricht("Einstellungen wurden gespeichert !", true);
    endDialog();
}

void Extras::abbruch() {
    endDialog();
}

} // namespace varo::serial
