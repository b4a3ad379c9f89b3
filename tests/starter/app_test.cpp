#include "starter/app.hpp"

#include "platform/files.hpp"
#include "platform/gui/backend.hpp"
#include "tests/starter/starter_fixture.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

namespace varo::starter::test {
namespace {

using App = StarterTest;

TEST_F(App, ARuntimeErrorIsShownInAnErrorBoxAndEndsTheProgramWithAFailure) {
    EXPECT_EQ(endAfterRuntimeError(
                  std::make_exception_ptr(std::runtime_error("Tabellenkopf fehlerhaft"))),
              1);
    ASSERT_EQ(gui.op.boxes().size(), 1u);
    EXPECT_EQ(gui.op.boxes()[0].text, "Laufzeitfehler: Tabellenkopf fehlerhaft");
    EXPECT_EQ(gui.op.boxes()[0].type & gui::box::iconError, gui::box::iconError);
}

// A TEADR.DBF that the table engine cannot open ends the start as a runtime error whose report
// names the file and the cause, on the screen and in LOG.TXT.
TEST_F(App, ATeadrThatCannotBeOpenedIsReportedWithItsFileAndCause) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* cause; // the report's line of the cause, or the description
    };
    std::optional<platform::File> holder;
    // As the start-up names it (the data directory is read in upper case), cut to 40
    // characters as every "Filename: " line is.
    const std::string teadr = world.windowsPath() + "DATEN\\TEADR.DBF";
    const std::string named = platform::upper(teadr).substr(0, 40);
    const Case cases[] = {
        {"held",
         [&] {
             holder = platform::File::open(teadr, platform::Access::read, platform::Share::denyAll);
         },
         "Ursache: Datei wird von einem anderen Programm benutzt"},
        {"garbage", [&] { world.writeFile("DATEN/TEADR.DBF", "keine Tabelle"); }, "Description: "},
        {"missing", [&] { std::filesystem::remove(world.hostPath() / "DATEN" / "TEADR.DBF"); },
         "Ursache: Datei nicht gefunden"},
    };
    for (const Case& c : cases) {
        writeTeadr(true);
        c.arrange();
        std::filesystem::remove(world.hostPath() / "LOG.TXT");
        const std::size_t before = gui.op.boxes().size();
        EXPECT_EQ(runStarter(), 1) << c.what;
        holder.reset();
        ASSERT_EQ(gui.op.boxes().size(), before + 1) << c.what;
        const std::string text = gui.op.boxes().back().text;
        EXPECT_EQ(gui.op.boxes().back().caption, "wvarostart");
        EXPECT_NE(text.find("\r\nFilename: " + named + "\r\n"), std::string::npos)
            << c.what << ": " << text;
        EXPECT_NE(text.find("\r\n" + std::string(c.cause)), std::string::npos)
            << c.what << ": " << text;
        const std::string log = world.readFile("LOG.TXT");
        EXPECT_NE(log.find("| >\?\?\?< | Laufzeitfehler: "), std::string::npos) << log;
        EXPECT_NE(log.find("; Filename: " + named + "; "), std::string::npos) << log;
        EXPECT_NE(log.find("; " + std::string(c.cause)), std::string::npos) << log;
        EXPECT_FALSE(std::filesystem::exists(world.hostPath() / "STARTOK$"));
        starter() = {};
        platform::setDefaultDirectory("");
        platform::setSearchPath("");
    }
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
