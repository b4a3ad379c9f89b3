#include "starter/net_logon.hpp"

#include "starter/messages.hpp"
#include "starter/start_up_checks.hpp"
#include "tests/starter/starter_fixture.hpp"

#include <filesystem>
#include <fstream>

namespace varo::starter::test {
namespace {

namespace fs = std::filesystem;

// The share \\VAROSRV\DATEN holds the data directory; drive G: is free.
class NetLogonTest : public StarterTest {
  protected:
    NetLogonTest() {
        fs::create_directories(share("daten"));
        fs::create_directories(share("andere"));
    }
    fs::path share(const char* name) const { return world.hostPath() / "unc" / "varosrv" / name; }
    fs::path g() const { return world.hostPath() / "dosdevices" / "g:"; }
};

TEST_F(NetLogonTest, AFreeLetterIsConnectedWithoutAMessage) {
    EXPECT_TRUE(netLogon("G:", "\\\\varosrv\\daten   "));
    EXPECT_TRUE(starter().lNetConnected);
    EXPECT_TRUE(fs::equivalent(g(), share("daten")));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(NetLogonTest, ALetterConnectedToTheShareCountsAsConnectedByThisStart) {
    fs::create_directory_symlink(share("daten"), g());
    EXPECT_TRUE(netLogon("G:", "\\\\VAROSRV\\DATEN"));
    EXPECT_TRUE(starter().lNetConnected);
    EXPECT_TRUE(boxes().empty());
    starter().cDBFDir = "G:\\";
    EXPECT_TRUE(netLogoff()); // so the quit routine disconnects it
    EXPECT_FALSE(fs::exists(fs::symlink_status(g())));
}

TEST_F(NetLogonTest, ALetterConnectedElsewhereIsNamedAndLeftAlone) {
    fs::create_directory_symlink(share("andere"), g());
    EXPECT_FALSE(netLogon("G:", "\\\\VAROSRV\\DATEN"));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Hinweis: Der vorgegebene Laufwerksbuchstabe ist "
                                                "bereits mit \\\\varosrv\\andereverbunden !"});
    EXPECT_FALSE(starter().lNetConnected);
    starter().cDBFDir = "G:\\";
    myQuit();
    EXPECT_TRUE(fs::is_symlink(g()));
}

// A start refused before it asked for the drive leaves the share that an earlier start connected
// for the main program; only the guard keeps it, since the link itself is one to cancel.
TEST_F(NetLogonTest, QuitLeavesADriveThatAnotherStartConnected) {
    ASSERT_TRUE(netLogon("G:", "\\\\VAROSRV\\DATEN"));
    starter() = {}; // the next start
    starter().cDBFDir = "G:\\DATEN\\";
    myQuit();
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(fs::is_symlink(g()));
}

TEST_F(NetLogonTest, AFailedConnectionShowsTheTextOfItsCode) {
    struct Case {
        const char* drive;
        const char* share;
        const char* text;
    };
    const Case cases[] = {
        {"G:", "\\\\VAROSRV\\FEHLT", "Server oder Freigabename ung\xFCltig oder nicht vorhanden"},
        {"\\\\", "\\\\VAROSRV\\DATEN", "Fehlerhafte Laufwerksangabe"},
    };
    for (const Case& c : cases) {
        const std::size_t before = gui.op.boxes().size();
        EXPECT_FALSE(netLogon(c.drive, c.share)) << c.drive << c.share;
        EXPECT_EQ(starter().cErr, c.text);
        ASSERT_EQ(gui.op.boxes().size(), before + 1);
        EXPECT_EQ(gui.op.boxes().back().text, c.text);
    }
    EXPECT_FALSE(starter().lNetConnected);
}

TEST_F(NetLogonTest, LogoffKeepsADriveWithOpenFilesAndForgetsOneThatIsGone) {
    starter().cDBFDir = "G:\\DATEN\\";
    EXPECT_TRUE(netLogoff()); // nothing connected by this start: nothing is asked
    ASSERT_TRUE(netLogon("G:", "\\\\VAROSRV\\DATEN"));
    {
        std::ofstream open(share("daten") / "KONST.DBF");
        EXPECT_FALSE(netLogoff());
        EXPECT_EQ(boxes(), std::vector<std::string>{"Hinweis: Varo kann das Netzlaufwerk nicht "
                                                    "trennen, da es noch in Benutzung ist !"});
        EXPECT_TRUE(starter().lNetConnected);
    }
    fs::remove(g()); // disconnected behind the starter's back
    EXPECT_TRUE(netLogoff());
    EXPECT_FALSE(starter().lNetConnected);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(NetLogonTest, AStartRefusedAfterTheLogonDisconnectsTheDrive) {
    fs::create_directories(share("daten") / "varo");
    std::ofstream(share("daten") / "varo" / "KONST.DBF").close();
    std::ofstream(share("daten") / "varo" / "REORG.CTL").close();
    writeSuiteIni("G:\\VARO\\", "\\\\VAROSRV\\DATEN", "", "");
    EXPECT_FALSE(runStartUpChecks());
    EXPECT_EQ(boxes(), std::vector<std::string>{"Hinweis: Varo ist gesperrt - Bitte kontaktieren "
                                                "Sie Ihren Varo-Systemverwalter"});
    EXPECT_FALSE(fs::exists(fs::symlink_status(g())));
    EXPECT_FALSE(starter().lNetConnected);
}

TEST_F(NetLogonTest, TheOldTeadrIsClosedBeforeTheDriveIsDisconnected) {
    fs::create_directories(share("daten") / "varo");
    std::ofstream(share("daten") / "varo" / "KONST.DBF").close();
    std::ofstream(share("daten") / "varo" / "EINM95.DBF").close();
    writeTeadr(false, "unc/varosrv/daten/varo/TEADR.DBF");
    writeSuiteIni("G:\\VARO\\", "\\\\VAROSRV\\DATEN", "", "");
    EXPECT_FALSE(runStartUpChecks());
    EXPECT_EQ(boxes(), std::vector<std::string>{"Hinweis: Bitte zuerst Update auf mindestens "
                                                "Version 1.0P vom 16.4.2000 durchf\xFChren !"});
    EXPECT_FALSE(fs::exists(fs::symlink_status(g())));
}

TEST_F(NetLogonTest, AShareNameOfThreeCharactersAsksForNoConnection) {
    fs::create_directories(world.hostPath() / "local");
    std::ofstream(world.hostPath() / "local" / "KONST.DBF").close();
    std::ofstream(world.hostPath() / "local" / "EINM95.DBF").close();
    writeTeadr(true, "local/TEADR.DBF");
    fs::create_directory_symlink(world.hostPath() / "local", g());
    writeSuiteIni("G:\\", "\\\\X", "", "");
    EXPECT_TRUE(runStartUpChecks());
    EXPECT_FALSE(starter().lNetConnected);
    EXPECT_EQ(starter().cDBFDir, "G:\\");
}

} // namespace
} // namespace varo::starter::test
