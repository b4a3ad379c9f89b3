#include "starter/messages.hpp"

#include "platform/clock.hpp"
#include "platform/system.hpp"
#include "starter/haupt.hpp"
#include "starter/net_logon.hpp"
#include "tests/starter/starter_fixture.hpp"

#include <regex>

namespace varo::starter::test {
namespace {

using Messages = StarterTest;

TEST_F(Messages, NachrichtShowsTheBoxWithoutOwnerWhateverItsSecondArgument) {
    EXPECT_TRUE(nachricht("eins"));
    EXPECT_TRUE(nachricht("zwei", true));
    EXPECT_TRUE(nachricht("drei", false));
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"Hinweis: eins", "Hinweis: zwei", "Hinweis: drei"}));
    for (const auto& box : gui.op.boxes()) {
        EXPECT_EQ(box.ownerCaption, "");
    }
}

TEST_F(Messages, NachrichtABelongsToTheShellWindowOnceThereIsOne) {
    EXPECT_TRUE(nachrichtA("vorher"));
    auto haupt = std::make_shared<Haupt>();
    starter().oHaupt = haupt.get();
    EXPECT_TRUE(nachrichtA("nachher"));
    ASSERT_EQ(gui.op.boxes().size(), 2u);
    EXPECT_EQ(gui.op.boxes()[0].ownerCaption, "");
    EXPECT_EQ(gui.op.boxes()[1].ownerCaption, hauptCaption);
    EXPECT_EQ(gui.op.boxes()[1].text, "nachher");
    starter().oHaupt = nullptr;
    haupt->endWindow();
}

TEST_F(Messages, LogFileWritesStationLinesWithTheNetworkNameToLogTxtOrLogSec) {
    cLogDir() = world.windowsPath() + "LOG\\";
    EXPECT_TRUE(logFile("Closing :KONST  Status :  0"));
    EXPECT_TRUE(logFile("zweite Datei", false));
    const std::string station = " | >" + platform::networkName() + "< | ";
    const std::regex line(R"(\d\d\.\d\d\.\d{4} \| \d\d:\d\d:\d\d)");
    const std::string txt = world.readFile("LOG/LOG.TXT");
    EXPECT_TRUE(std::regex_search(txt, line));
    EXPECT_TRUE(txt.ends_with(station + "Closing :KONST  Status :  0\r\n")) << txt;
    EXPECT_EQ(std::count(txt.begin(), txt.end(), '\n'), 1);
    EXPECT_TRUE(world.readFile("LOG/LOG.SEC").ends_with(station + "zweite Datei\r\n"));
}

TEST_F(Messages, LogFileWithoutLogDirectoryWritesIntoTheCurrentDirectory) {
    EXPECT_TRUE(logFile("hier"));
    EXPECT_TRUE(world.readFile("LOG.TXT").ends_with("< | hier\r\n"));
}

TEST_F(Messages, QuitWithoutAConnectionOfThisStartShowsAndCallsNothing) {
    starter().cDBFDir = "C:\\";
    myQuit();
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(platform::directoryExists("C:\\"));
}

TEST(ConnectionErrorText, KnownCodesHaveTheirTextAndAnyOtherTheUnknownOne) {
    const std::pair<unsigned, const char*> cases[] = {
        {5, "Zugriff nicht erlaubt"},
        {85, "Gew\xFCnschtes Laufwerk ist bereits verbunden"},
        {66, "Unerlaubte Zuordnung - Drucker ?"},
        {1200, "Fehlerhafte Laufwerksangabe"},
        {67, "Server oder Freigabename ung\xFCltig oder nicht vorhanden"},
        {1206, "Falsches Profile"},
        {1204, "Kein Provider"},
        {170, "Netzwerkfehler"},
        {1223, "Verbindungswunsch wurde abgebrochen"},
        {1205, "The system IS unable TO open the user profile TO process persistent "
               "connections."},
        {1202, "Gew\xFCnschtes Laufwerk bereits im Profile"},
        {1208, "Netzwerkfehler"},
        {86, "Ung\xFCltiges Passwort"},
        {1203, "Netzwerkproblem oder falscher Pfad"},
        {1222, "Netzwerk ist nicht gestartet"}, // what Wine answers
        {0, "Unbekannter Fehler"},
        {2250, "Unbekannter Fehler"},
        {1201, "Unbekannter Fehler"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(connectionErrorText(code), text) << code;
    }
}

} // namespace
} // namespace varo::starter::test
