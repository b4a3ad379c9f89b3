// The splash window: its drawing in the window's geometry, VAROLOGO.BMP in place of the built-in
// picture, and the start handshake's wait for the marker on a clock that the test moves.
#include "starter/opening_dialog.hpp"

#include "platform/files.hpp"
#include "starter/haupt.hpp"
#include "tests/platform/wait_for_file.hpp"
#include "tests/starter/starter_fixture.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace varo::starter::test {
namespace {

namespace fs = std::filesystem;
namespace user = gui::headless::user;
using namespace std::chrono_literals;

// openingLayout works from the window size and the button width alone; 786 x 351 is the size the
// shown dialog reports in the drawing test, and 80 is the button width that makes the least window
// 240 wide in the resize test, so the numbers here are the ones the drawing test finds on screen.
TEST(OpeningLayout, FollowsTheWindowSize) {
    const OpeningLayout layout = openingLayout({786, 351}, 80);
    EXPECT_EQ(layout.pictureOrigin, (gui::Point{8, 8}));
    EXPECT_EQ(layout.pictureSize, (gui::Dimension{487, 327}));
    EXPECT_EQ(layout.font.family, 3);
    EXPECT_EQ(layout.font.cellWidth, 7);
    EXPECT_EQ(layout.font.cellHeight, 15);
    EXPECT_EQ(layout.productOrigin, (gui::Point{511, 268}));
    EXPECT_EQ(layout.waitingOrigin, (gui::Point{511, 134}));
    EXPECT_EQ(layout.okButtonX, 588);
}

// The shell window, whose timer plays the main program or the user during the wait.
class Shell : public gui::ShellWindow {
  public:
    // The enabled state is noted at every tick, so a test can see whether the dialog disabled the
    // shell while it waited; the action then plays the main program or the user.
    void timer() override {
        enabledDuringWait = isEnabled();
        if (action) {
            action();
        }
    }
    std::function<void()> action;
    // It starts true, so a check that it is false also proves that at least one tick came during
    // the wait.
    bool enabledDuringWait = true;
};

class OpeningDialogTest : public StarterTest {
  public:
    // The dialog's handshake works on the shell window that the starter's values name, so it has
    // to be set before any dialog is built.
    OpeningDialogTest() { starter().oHaupt = &shell; }
    ~OpeningDialogTest() override { shell.endWindow(); }

    // Runs the handshake and gives the seconds it took on the moved clock.
    double handshake(OpeningDialog& dialog) {
        // The clock is a manual one that the waits of the code under test move forward, so the
        // difference is the time the handshake let pass, not the time the test took.
        const auto start = clock.steady();
        dialog.show();
        return std::chrono::duration<double>(clock.steady() - start).count();
    }
    static std::vector<gui::DrawObject> drawnOn(const gui::Widget& widget) {
        return gui::headless::drawings(widget);
    }

    // The clock is declared before its scope, because members are built in declaration order and
    // the scope takes the clock.
    varo::test::ManualClock clock{{platform::Date::fromYmd(2009, 12, 28), 8, 0, 0, 0}};
    varo::test::ClockScope clockScope{clock};
    Shell shell;
};

TEST_F(OpeningDialogTest, DrawsThePictureTheProductAndTheWaitingText) {
    OpeningDialog dialog(&shell);
    // The base class's show puts the window up without the wait that OpeningDialog::show runs, so
    // the test can look at the drawing and end the dialog itself.
    dialog.gui::DialogWindow::show();
    EXPECT_EQ(dialog.size(), (gui::Dimension{786, 351}));
    // Pending events run the paint, and only after that do the drawings exist to be read.
    gui::processPendingEvents();
    const auto drawn = drawnOn(dialog);
    // Without VAROLOGO.BMP the window draws three objects in order: the built-in picture, then the
    // product text, then the waiting text.
    ASSERT_EQ(drawn.size(), 3u);
    const auto& picture = std::get<gui::BitmapObject>(drawn[0]);
    EXPECT_EQ(picture.origin, (gui::Point{8, 8}));
    EXPECT_EQ(picture.size, (gui::Dimension{487, 327}));
    EXPECT_EQ(picture.image->name, "VARO_BITMAP");
    const auto& product = std::get<gui::TextObject>(drawn[1]);
    EXPECT_EQ(product.origin, (gui::Point{511, 268}));
    EXPECT_EQ(product.text, "Varo - Feuerwehrverwaltung\r\nVersion 2.7-28.12.2009-Build009");
    EXPECT_EQ(product.font, openingLayout({786, 351}, 80).font);
    const auto& waiting = std::get<gui::TextObject>(drawn[2]);
    EXPECT_EQ(waiting.origin, (gui::Point{511, 134}));
    EXPECT_EQ(waiting.text, "Bitte einen Moment warten ...\r\nVaro wird geladen ...");
    EXPECT_EQ(dialog.occOkButton->origin(), (gui::Point{588, 10}));
    EXPECT_TRUE(drawnOn(*dialog.odcFixedBitmap1).empty());
    dialog.endDialog();
}

TEST_F(OpeningDialogTest, BothTextsFitInsideTheWindowAtItsResourceSizeAndAtTheLeastSize) {
    OpeningDialog dialog(&shell);
    const gui::Dimension button = dialog.occOkButton->size();
    // With a button 80 wide and 24 high, as the resize test shows, the least window is 240 x 120.
    const gui::Dimension least{3 * button.width, 5 * button.height};
    for (const gui::Dimension window : {dialog.size(), least}) {
        SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height));
        const OpeningLayout layout = openingLayout(window, button.width);
        for (const auto& [origin, text] : {std::pair{layout.productOrigin, layout.productText},
                                           std::pair{layout.waitingOrigin, layout.waitingText}}) {
            SCOPED_TRACE(text);
            std::size_t widest = 0;
            int lines = 0;
            // The text is split at each "\r\n", and the last part runs to the end of the text; for
            // "Bitte einen Moment warten ...\r\nVaro wird geladen ..." the parts are 29 and 21
            // characters long, so widest ends at 29 and lines at 2.
            for (std::size_t start = 0; start != std::string::npos; ++lines) {
                const std::size_t end = text.find("\r\n", start);
                widest = std::max(widest, (end == std::string::npos ? text.size() : end) - start);
                // Skipping two characters steps over "\r\n"; npos ends the loop after the last
                // part has been counted.
                start = end == std::string::npos ? end : end + 2;
            }
            // The right edge is the origin plus the widest line in character cells; for 29
            // characters of width 7 at x 511 that is 714, which is within 786.
            EXPECT_LE(origin.x + static_cast<int>(widest) * layout.font.cellWidth, window.width);
            EXPECT_LE(origin.y + lines * layout.font.cellHeight, window.height);
        }
    }
}

TEST_F(OpeningDialogTest, AVaroLogoIsShownStretchedOverTheBitmapControl) {
    // A picture of 1 x 1 pixel, 24 bits: blue 0x30, green 0x20, red 0x10.
    const std::string bmp = std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0", 14) +
                            std::string("\x28\0\0\0\1\0\0\0\1\0\0\0\1\0\x18\0", 16) +
                            std::string(24, '\0') + std::string("\x30\x20\x10\0", 4);
    // The scratch world is the current directory, where the dialog looks for the file.
    world.writeFile("VAROLOGO.BMP", bmp);
    OpeningDialog dialog(&shell);
    dialog.gui::DialogWindow::show();
    gui::processPendingEvents();
    const auto onControl = drawnOn(*dialog.odcFixedBitmap1);
    ASSERT_EQ(onControl.size(), 1u);
    const auto& logo = std::get<gui::BitmapObject>(onControl[0]);
    EXPECT_EQ(logo.origin, (gui::Point{0, 0}));
    // The one-pixel picture is stretched to the whole control, whatever size the control has.
    EXPECT_EQ(logo.size, dialog.odcFixedBitmap1->size());
    // The expected pixel packs the three channels from the comment above with red in the highest
    // byte.
    EXPECT_EQ(logo.image->pixels, std::vector<std::uint32_t>{0x102030});
    const auto onWindow = drawnOn(dialog);
    ASSERT_EQ(onWindow.size(), 2u) << "the built-in picture is not drawn";
    // When a picture is present, the window's first drawn object is the product text, not the
    // built-in picture.
    EXPECT_TRUE(std::holds_alternative<gui::TextObject>(onWindow[0]));
    dialog.endDialog();
}

TEST_F(OpeningDialogTest, AWindowIsKeptAtLeastThreeButtonsWideAndFiveHigh) {
    OpeningDialog dialog(&shell);
    dialog.gui::DialogWindow::show();
    // A width of 100 is raised to 240, three button widths, while the height of 300 is kept.
    user::resizeTo(dialog, {100, 300});
    gui::processPendingEvents();
    EXPECT_EQ(dialog.size(), (gui::Dimension{240, 300}));
    // A height of 50 is raised to 120, five button heights, while the width of 500 is kept.
    user::resizeTo(dialog, {500, 50});
    gui::processPendingEvents();
    EXPECT_EQ(dialog.size(), (gui::Dimension{500, 120}));
    dialog.endDialog();
}

TEST_F(OpeningDialogTest, TheWaitEndsWhenTheMainProgramHasDeletedTheMarker) {
    // Erasing the marker at a tick plays the main program, which deletes it once it has started.
    shell.action = [] { platform::eraseFile("STARTOK$"); };
    shell.registerTimer(2, true);
    OpeningDialog dialog(&shell);
    const double took = handshake(dialog);
    // As these bounds show, the first tick comes two seconds into the wait, and the 0.2 s margin
    // is how soon after the deletion the wait must notice it.
    EXPECT_GE(took, 2.0);
    EXPECT_LT(took, 2.2);
    // The shell was disabled while the wait ran and is enabled again afterwards.
    EXPECT_FALSE(shell.enabledDuringWait);
    EXPECT_TRUE(shell.isEnabled());
    EXPECT_FALSE(dialog.exists());
}

TEST_F(OpeningDialogTest, AMarkerThatStaysEndsTheWaitAfterTenSecondsAlsoOverMidnight) {
    // At 23:59:55 the ten seconds run past midnight, so a wait reckoned from the time of day would
    // wrap; the steady-clock difference must still come to ten seconds.
    for (const int second : {0, 55}) {
        SCOPED_TRACE(second);
        varo::test::ManualClock late({platform::Date::fromYmd(2009, 12, 28), 23, 59, second, 0});
        // Each pass installs its own clock for its iteration in place of the fixture's clock.
        varo::test::ClockScope scope(late);
        // The marker left by the previous pass is removed, so the dialog has to make it again.
        fs::remove(world.hostPath() / "STARTOK$");
        OpeningDialog dialog(&shell);
        const auto start = late.steady();
        dialog.show();
        const double took = std::chrono::duration<double>(late.steady() - start).count();
        EXPECT_GE(took, 10.0);
        EXPECT_LT(took, 10.2);
        // No timer is registered here, so nothing deletes the marker; the dialog leaves the marker
        // in place when the wait runs out.
        EXPECT_TRUE(fs::exists(world.hostPath() / "STARTOK$"));
        EXPECT_TRUE(shell.isEnabled());
    }
}

TEST_F(OpeningDialogTest, OkEndsTheWaitAtOnce) {
    OpeningDialog dialog(&shell);
    // The action refers to the dialog, so it can only be set once the dialog exists.
    shell.action = [&dialog] { user::click(*dialog.occOkButton); };
    shell.registerTimer(1, true);
    const double took = handshake(dialog);
    EXPECT_LT(took, 1.2);
    EXPECT_EQ(dialog.nSec, -1);
    // OK ends the wait but does not remove the marker.
    EXPECT_TRUE(fs::exists(world.hostPath() / "STARTOK$"));
}

// "OK" starts the main program once more, by the name "WVARO.EXE". The stand-in of the main
// program, which notes the name it was started under, lies in the current directory as the main
// program of this platform: WVARO.exe on Windows, WVARO on Linux.
TEST_F(OpeningDialogTest, OkStartsTheMainProgramAgainAsWvaroExe) {
    // The helper lies in the program directory; matching on the stem finds it whatever extension
    // the platform gives executables.
    const fs::path helpers = platform::hostPath(platform::programDirectory());
    for (const auto& entry : fs::directory_iterator(helpers)) {
        if (entry.path().stem() == "varo-wvaro-standin") {
            fs::copy_file(entry.path(),
                          world.hostPath() / ("WVARO" + entry.path().extension().string()));
        }
    }
    world.writeFile("WVARO.DELAY", "0");
    OpeningDialog dialog(&shell);
    dialog.gui::DialogWindow::show();
    // The dialog was put up through the base class, so the click runs without the handshake's
    // wait.
    user::click(*dialog.occOkButton);
    gui::processPendingEvents();
    EXPECT_EQ(dialog.nSec, -1);
    // The started program runs on its own, so the test waits for the file it writes instead of
    // reading the file at once.
    EXPECT_EQ(varo::test::waitForFileContent(world.hostPath() / "WVARO.RUNS"), "WVARO.EXE\n");
    dialog.endDialog();
}

TEST_F(OpeningDialogTest, AMarkerThatCannotBeMadeEndsTheWaitAtOnce) {
    // A directory with the marker's name keeps the marker file from being made.
    fs::create_directory(world.hostPath() / "STARTOK$");
    OpeningDialog dialog(&shell);
    // Half a second bounds a wait that never starts.
    EXPECT_LT(handshake(dialog), 0.5);
    EXPECT_FALSE(dialog.exists());
}

} // namespace
} // namespace varo::starter::test
