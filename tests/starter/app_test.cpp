#include "starter/app.hpp"

#include "platform/gui/backend.hpp"
#include "tests/starter/starter_fixture.hpp"

#include <stdexcept>

namespace varo::starter::test {
namespace {

using App = StarterTest;

TEST_F(App, ARuntimeErrorIsShownInAnErrorBoxAndEndsTheProgramWithAFailure) {
    EXPECT_EQ(endAfterRuntimeError(std::runtime_error("Tabellenkopf fehlerhaft")), 1);
    ASSERT_EQ(gui.op.boxes().size(), 1u);
    EXPECT_EQ(gui.op.boxes()[0].text, "Laufzeitfehler: Tabellenkopf fehlerhaft");
    EXPECT_EQ(gui.op.boxes()[0].type & gui::box::iconError, gui::box::iconError);
}

TEST_F(App, AFailingCheckEndsTheStartBeforeAnyWindow) {
    world.writeFile("DATEN/REORG.CTL", "");
    appStart();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Hinweis: Varo ist gesperrt - Bitte kontaktieren "
                                                "Sie Ihren Varo-Systemverwalter"});
    EXPECT_EQ(starter().oHaupt, nullptr);
    EXPECT_FALSE(std::filesystem::exists(world.hostPath() / "STARTOK$"));
}

} // namespace
} // namespace varo::starter::test
