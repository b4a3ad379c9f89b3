#pragma once
// The splash window and the start handshake: the starter makes the marker file STARTOK$,
// starts the main program WVARO and waits, at most 10 seconds, until the main program, once it
// is up, has deleted the marker. Meanwhile the splash shows the suite's picture (VAROLOGO.BMP
// from the current directory when it is there), the product and the waiting text.
#include "platform/gui/controls.hpp"
#include "platform/gui/dialog_window.hpp"
#include "platform/gui/graphics.hpp"

#include <optional>
#include <string>

namespace varo::starter {

namespace gui = platform::gui;

// The window as its resource "_OpeningDialog" builds it: modeless, no caption, no frame.
class OpeningDialogBase : public gui::DialogWindow {
  public:
    explicit OpeningDialogBase(gui::Window* owner);

    gui::FixedBitmap* odcFixedBitmap1; // the place of a VAROLOGO.BMP
    gui::PushButton* occOkButton;
};

// VAROBITMAP: the built-in splash picture.
class VaroBitmap : public gui::Bitmap {
  public:
    VaroBitmap() : gui::Bitmap("VARO_BITMAP") {}
};

// What the splash draws, and where, in a window of this size (the toolkit's coordinates: from
// the lower-left corner, y upwards). Both texts are in the font; their lines end with CR LF.
struct OpeningLayout {
    gui::Point pictureOrigin; // the built-in picture
    gui::Dimension pictureSize;
    gui::Font font;
    std::string productText; // the suite's name and the program version
    gui::Point productOrigin;
    std::string waitingText;
    gui::Point waitingOrigin;
    int okButtonX = 0; // the OK button's left edge, 10 pixels above the bottom
};
OpeningLayout openingLayout(gui::Dimension window, int okButtonWidth);

class OpeningDialog : public OpeningDialogBase {
  public:
    explicit OpeningDialog(gui::Window* owner);
    std::string className() const override { return "OPENINGDIALOG"; }

    // Shows the splash, starts the main program, waits for the handshake (at most 10 seconds
    // of elapsed time, midnight or not) and ends the splash.
    void show();
    void expose() override;
    void resize(const gui::ResizeEvent& event) override;
    // "OK": starts the main program once more and ends the wait at once.
    void okButton();

    // The end of the wait in seconds of the clock's steady reading; -1 after "OK".
    double nSec = 0;

  private:
    void paint();

    VaroBitmap varoBitmap_;
    std::optional<gui::ImageResource> logo_;
    bool exposing_ = false;
    bool exposeAgain_ = false;
};

} // namespace varo::starter
