/*
 * Shows the splash and runs the start handshake. show() creates the marker, starts the main
 * program and spins on short event waits until the marker is gone, the deadline passes or OK sets
 * nSec to -1. expose() allows one paint at a time, since each paint waits and lets events in.
 * Positions come from openingLayout, and resize keeps the window big enough for them.
 */
#include "starter/opening_dialog.hpp"

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/gui/bitmap_file.hpp"
#include "platform/process.hpp"
#include "resources/starter_dialogs.hpp"
#include "shared/wait_routine.hpp"
#include "starter/starter_values.hpp"

#include <algorithm>

namespace varo::starter {

namespace {

namespace ids = resources::opening;

constexpr std::string_view marker = "STARTOK$";
constexpr double handshakeSeconds = 10;
// One pass of the wait: events go on, and the processor is not kept busy meanwhile.
constexpr double waitPass = 0.01;

// Seconds as a double, so they compare with nSec, which holds a deadline or -1.
double steadySeconds() {
    return std::chrono::duration<double>(platform::clock().steady()).count();
}

// Does nothing while the shell window does not exist yet.
void enableShell(bool on) {
    if (gui::ShellWindow* haupt = starter().oHaupt) {
        if (on) {
            haupt->enable();
        } else {
            haupt->disable();
        }
    }
}

} // namespace

OpeningDialogBase::OpeningDialogBase(gui::Window* owner)
    : gui::DialogWindow(owner, "_OpeningDialog", false) {
    odcFixedBitmap1 = &bind<gui::FixedBitmap>(ids::fixedBitmap1, "FIXEDBITMAP1");
    occOkButton = &bind<gui::PushButton>(ids::okButton, "OKBUTTON");
}

// Example: an 800 x 600 window with an 80 wide button gives h 584 and m 500, a 496 x 576 picture
// at 8,8, a 7 x 26 font cell, the texts at 520,467 and 520,233, and the button at x 600.
OpeningLayout openingLayout(gui::Dimension window, int okButtonWidth) {
    const int h = window.height - 16;
    const int m = static_cast<int>(window.width / 1.6);
    OpeningLayout layout;
    layout.pictureOrigin = {8, 8};
    layout.pictureSize = {m - 4, h - 8};
    layout.font.family = 3;
    layout.font.cellWidth = m / 70;
    layout.font.cellHeight = h / 22;
    // The suite's name in plain words: the shell caption's letter-spaced one is wider than the
    // room right of the picture.
    layout.productText = "Varo - Feuerwehrverwaltung\r\nVersion " + std::string(programVersion);
    layout.productOrigin = {m + 20, static_cast<int>(h * 0.8)};
    layout.waitingText = "Bitte einen Moment warten ...\r\nVaro wird geladen ...";
    layout.waitingOrigin = {m + 20, static_cast<int>(h * 0.4)};
    layout.okButtonX = static_cast<int>(window.width * 0.8 - okButtonWidth / 2.0);
    return layout;
}

OpeningDialog::OpeningDialog(gui::Window* owner) : OpeningDialogBase(owner) {
    onButton(ids::okButton, [this] { okButton(); });
}

void OpeningDialog::show() {
    gui::DialogWindow::show();
    shared::warte(0.1);
    // The marker is made before the main program starts, so it is already there when that program
    // looks for it.
    platform::File::create(marker).close();
    platform::runCommand("\".\\WVARO\"");
    starter().mainProgramStarted = true;
    nSec = steadySeconds() + handshakeSeconds;
    // The shell window takes no input while the loop lets events through.
    enableShell(false);
    while (nSec > steadySeconds() && platform::fileExists(marker)) {
        shared::warte(waitPass);
    }
    enableShell(true);
    endDialog();
}

void OpeningDialog::okButton() {
    platform::runCommand("\"WVARO.EXE\"");
    // -1 is below any steady reading, so the wait in show() ends at its next check.
    nSec = -1;
}

void OpeningDialog::expose() {
    // The wait inside lets events through; a paint request among them is served after this
    // one has finished, never inside it.
    if (exposing_) {
        exposeAgain_ = true;
        return;
    }
    exposing_ = true;
    struct Done {
        OpeningDialog& dialog;
        // Clears the flag however paint() ends, also on an exception.
        ~Done() { dialog.exposing_ = false; }
    } done{*this};
    paint();
    // A paint request that came in during paint() is answered with one fresh request, and only
    // while the window still exists.
    if (std::exchange(exposeAgain_, false) && exists()) {
        invalidate();
    }
}

void OpeningDialog::paint() {
    const OpeningLayout layout = openingLayout(size(), occOkButton->size().width);
    shared::warte(0.1);
    // The wait can let the window be closed.
    if (!exists()) {
        return;
    }
    // A VAROLOGO.BMP that exists but does not load leaves the picture out; the built-in picture is
    // drawn only when the file is absent.
    if (platform::fileExists(".\\VAROLOGO.BMP") &&
        (logo_ = gui::loadBitmapFile(".\\VAROLOGO.BMP"))) {
        odcFixedBitmap1->drawStretched(*logo_);
    } else if (!platform::fileExists(".\\VAROLOGO.BMP")) {
        draw(gui::BitmapObject{layout.pictureOrigin, layout.pictureSize, &varoBitmap_.resource()});
    }
    draw(gui::TextObject{layout.productOrigin, layout.productText, layout.font});
    draw(gui::TextObject{layout.waitingOrigin, layout.waitingText, layout.font});
    occOkButton->setOrigin({layout.okButtonX, 10});
}

void OpeningDialog::resize(const gui::ResizeEvent& event) {
    gui::DialogWindow::resize(event);
    const gui::Dimension button = occOkButton->size();
    const gui::Dimension now = size();
    // Example: an 80 x 25 button gives at least 240 x 125, so a 200 x 300 window becomes 240 x
    // 300.
    const gui::Dimension least{3 * button.width, 5 * button.height};
    if (now.width < least.width || now.height < least.height) {
        setSize({std::max(least.width, now.width), std::max(least.height, now.height)});
    }
}

} // namespace varo::starter
