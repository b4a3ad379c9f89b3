#include "starter/haupt.hpp"

#include "platform/gui/dispatch.hpp"
#include "platform/gui/headless.hpp"
#include "tests/starter/starter_fixture.hpp"

namespace varo::starter::test {
namespace {

namespace user = gui::headless::user;

TEST(HauptPlacement, SixHundredByFourHundredBoundedByTheScreenAndCentred) {
    struct Case {
        gui::Dimension screen;
        gui::Dimension size;
        gui::Point origin;
    };
    const Case cases[] = {
        {{1024, 768}, {600, 400}, {212, 184}},
        {{640, 480}, {580, 400}, {30, 40}},
        {{601, 401}, {541, 341}, {30, 30}},
    };
    for (const Case& c : cases) {
        const HauptPlacement placement = hauptPlacement(c.screen);
        EXPECT_EQ(placement.size, c.size) << c.screen.width;
        EXPECT_EQ(placement.origin, c.origin) << c.screen.width;
    }
}

using HauptTest = StarterTest;

TEST_F(HauptTest, ShowsItselfMinimisedWithCaptionStatusBarAndTheOneMenuItem) {
    gui.scope.backend().setScreenSize({640, 480});
    auto haupt = std::make_shared<Haupt>();
    EXPECT_EQ(haupt->caption(), " Varo - F E U E R W E H R V E R W A L T U N G");
    EXPECT_TRUE(haupt->isIconic());
    EXPECT_EQ(haupt->size(), (gui::Dimension{580, 400}));
    EXPECT_EQ(haupt->origin(), (gui::Point{30, 40}));
    ASSERT_NE(haupt->statusBar(), nullptr);
    using Display = gui::StatusBar::Display;
    EXPECT_EQ(haupt->statusBar()->displays(),
              (std::vector<Display>{Display::keyboardState, Display::time, Display::memory}));
    ASSERT_NE(haupt->menu(), nullptr);
    ASSERT_EQ(haupt->menu()->items().size(), 1u);
    EXPECT_EQ(haupt->menu()->items()[0].id, beendenCommand);
    EXPECT_EQ(haupt->menu()->items()[0].caption, "&Beenden");
    EXPECT_TRUE(haupt->menu()->items()[0].popup.empty());

    user::chooseMenuItem(*haupt, beendenCommand);
    gui::processPendingEvents();
    EXPECT_FALSE(haupt->exists());
}

} // namespace
} // namespace varo::starter::test
