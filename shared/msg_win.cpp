#include "shared/msg_win.hpp"

#include "shared/resource_classes.hpp"

namespace varo::shared {

namespace {
const char* const windowCaption = "Varo - Nachrichtenfenster";
}

MsgWin::MsgWin(gui::Window* owner) : DialogWindow(owner, "Msg_Win", false) {
    gui::Font bold{"MS Sans Serif", 8};
    bold.bold = true;
    const char* const names[] = {"Z1", "Z2", "Z3", "Z4", "Z5"};
    for (int line = 0; line < 5; ++line) {
        odcz[static_cast<std::size_t>(line)] = &bind<gui::FixedText>(100 + line, names[line]);
    }
    odcz[4]->setTextColour(gui::predefinedColour(4));
    odcz[4]->setFont(bold);
    setCaption(windowCaption);
    setHyperLabel(gui::HyperLabel{"MSG_WIN", windowCaption, {}, {}});
    setIconSm(VaroIconSm());
    enableDialogKeys(true);
    postInit();
}

void MsgWin::postInit() {
    winAktiv = true;
    setWin = true;
}

void MsgWin::xMove(const gui::MoveEvent& event) {
    DialogWindow::move(event);
    if (isIconic() || isZoomed()) {
        return;
    }
    if (winAktiv && setWin) {
        saveWinPos(event.origin);
    }
}

} // namespace varo::shared
