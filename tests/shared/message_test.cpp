#include "platform/gui/headless.hpp"
#include "platform/settings.hpp"
#include "resources/serial_resources.hpp"
#include "shared/message.hpp"
#include "shared/msg_win.hpp"
#include "shared/program_windows.hpp"
#include "shared/window_geometry.hpp"
#include "tests/shared/command_shell.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::shared {
namespace {

using namespace std::chrono_literals;
using platform::Date;
using platform::LocalTime;
namespace box = gui::box;
namespace user = gui::headless::user;

using Shell = CommandShell;

class MessageTest : public ::testing::Test {
  protected:
    MessageTest() {
        programWindows() = {};
        programWindows().settingsSubkey = subkey.name();
        geometryMemory() = {};
    }
    ~MessageTest() override {
        msgWin.reset();
        shell.reset();
        programWindows() = {};
    }

    // The shell window with its status bar and the message window, as the shell builds them.
    void buildWindows() {
        shell = std::make_unique<Shell>();
        shell->enableStatusBar(true);
        programWindows().oHaupt = shell.get();
        msgWin = std::make_unique<MsgWin>(shell.get());
        programWindows().oMsgWin = msgWin.get();
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> texts;
        for (const gui::FixedText* line : msgWin->odcz) {
            texts.push_back(line->caption());
        }
        return texts;
    }

    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    test::ManualClock clock{LocalTime{Date::fromYmd(2010, 1, 17), 8, 5, 9, 0}};
    test::ClockScope clockScope{clock};
    test::HeadlessGui gui{resources::serialResources()};
    std::unique_ptr<Shell> shell;
    std::unique_ptr<MsgWin> msgWin;
};

TEST_F(MessageTest, BeforeTheShellWindowExistsAMessageGoesToTheBoxWithoutTime) {
    EXPECT_TRUE(nachricht("VARO.INI fehlt oder fehlerhafter Eintrag in WIN.INI !"));
    ASSERT_EQ(gui.op.boxes().size(), 1u);
    const auto& shown = gui.op.boxes()[0];
    EXPECT_EQ(shown.caption, "Hinweis");
    EXPECT_EQ(shown.text, "VARO.INI fehlt oder fehlerhafter Eintrag in WIN.INI !");
    EXPECT_EQ(shown.type, box::ok | box::iconInformation);
    EXPECT_EQ(shown.ownerCaption, "");
}

TEST_F(MessageTest, SixMessagesShowTwoToSixWithTheNewestBoldAndColoured) {
    buildWindows();
    for (int n = 1; n <= 6; ++n) {
        clock.advance(1s);
        EXPECT_TRUE(nachricht("Meldung " + std::to_string(n)));
    }
    EXPECT_EQ(lines(), (std::vector<std::string>{"08:05:11 Meldung 2", "08:05:12 Meldung 3",
                                                 "08:05:13 Meldung 4", "08:05:14 Meldung 5",
                                                 "08:05:15 Meldung 6"}));
    ASSERT_TRUE(msgWin->odcz[4]->font().has_value());
    EXPECT_TRUE(msgWin->odcz[4]->font()->bold);
    EXPECT_EQ(msgWin->odcz[4]->textColour(), gui::predefinedColour(4));
    EXPECT_FALSE(msgWin->odcz[3]->font().has_value()); // the dialog's regular font
    EXPECT_EQ(shell->statusBar()->message(), "08:05:15 Meldung 6");
    EXPECT_EQ(shell->statusBar()->messageKind(), 2);
    EXPECT_FALSE(msgWin->isVisible()); // MsgPopUp is off
    EXPECT_TRUE(gui.op.boxes().empty());
}

TEST_F(MessageTest, AForcedMessageGoesToTheBoxAndLeavesLinesAndStatusBarAlone) {
    buildWindows();
    nachricht("erste");
    const auto before = lines();
    EXPECT_TRUE(nachricht("Einstellungen wurden gespeichert !", true));
    EXPECT_TRUE(nachricht("auch mit FALSE", false));
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(shell->statusBar()->message(), "08:05:09 erste");
    ASSERT_EQ(gui.op.boxes().size(), 2u);
    EXPECT_EQ(gui.op.boxes()[0].text, "Einstellungen wurden gespeichert !");
    EXPECT_EQ(gui.op.boxes()[1].text, "auch mit FALSE");
}

TEST_F(MessageTest, NoMsgPopUpShowsNothingAtAll) {
    programWindows().lNoMsgPopUp = true;
    EXPECT_TRUE(nachricht("ohne Fenster"));
    EXPECT_TRUE(nachricht("erzwungen", true));
    EXPECT_TRUE(gui.op.boxes().empty());
}

TEST_F(MessageTest, MsgPopUpShowsAndRaisesTheWindowWithEveryMessage) {
    buildWindows();
    programWindows().lMsgPopUp = true;
    nachricht("eins");
    nachricht("zwei");
    EXPECT_TRUE(msgWin->isVisible());
    EXPECT_EQ(gui::headless::timesRaised(*msgWin), 2);
}

TEST_F(MessageTest, TheMessageWindowIsBuiltHiddenAndRefusesToClose) {
    buildWindows();
    EXPECT_EQ(msgWin->caption(), "Varo - Nachrichtenfenster");
    EXPECT_EQ(msgWin->hyperLabel().name, "MSG_WIN");
    ASSERT_NE(msgWin->iconSm(), nullptr);
    EXPECT_EQ(msgWin->iconSm()->name(), "VAROICONSM");
    EXPECT_TRUE(msgWin->dialogKeys());
    EXPECT_FALSE(msgWin->isVisible());
    EXPECT_TRUE(msgWin->winAktiv && msgWin->setWin);

    msgWin->show();
    user::closeBox(*msgWin);
    user::pressKey(*msgWin, gui::key::f4, gui::modifier::alt);
    gui::processPendingEvents();
    EXPECT_TRUE(msgWin->exists());
    msgWin->endDialog(); // only the shell window ends it
    EXPECT_FALSE(msgWin->exists());
}

TEST_F(MessageTest, AMenuCommandReachingTheMessageWindowGoesToTheShellWindow) {
    buildWindows();
    user::menuCommand(*msgWin, 22152);
    gui::processPendingEvents();
    ASSERT_EQ(shell->commands.size(), 1u);
    EXPECT_EQ(shell->commands[0].first, 22152);
    EXPECT_FALSE(shell->commands[0].second.has_value());
}

TEST_F(MessageTest, XMoveStoresThePositionUnlessMinimised) {
    buildWindows();
    msgWin->xMove(gui::MoveEvent{{100, 200}});
    EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "Msg_Win-X"), 5100u);
    EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "MSG_WIN-Y"), 5200u);

    msgWin->show(gui::ShowState::minimized);
    msgWin->xMove(gui::MoveEvent{{300, 400}});
    EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "MSG_WIN-X"), 5100u);
}

} // namespace
} // namespace varo::shared
