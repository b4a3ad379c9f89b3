#include "starter/net_logon.hpp"

#include "starter/app.hpp"

#include "starter/messages.hpp"
#include "starter/start_up_checks.hpp"
#include "tests/starter/starter_fixture.hpp"
#include "tests/support/scoped_environment.hpp"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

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

// A letter that leads to no share is a local drive, not a connection: the request finds it taken
// and no host path is shown.
TEST_F(NetLogonTest, AFailedConnectionShowsTheTextOfItsCode) {
    fs::create_directories(share("daten") / "x");
    struct Case {
        const char* drive;
        const char* share;
        const char* gLinksTo; // nullptr: G: is free
        const char* text;
    };
    const Case cases[] = {
        {"G:", "\\\\VAROSRV\\FEHLT", nullptr,
         "Server oder Freigabename ung\xFCltig oder nicht vorhanden"},
        {"\\\\", "\\\\VAROSRV\\DATEN", nullptr, "Fehlerhafte Laufwerksangabe"},
        {"G:", "\\\\VAROSRV\\DATEN", "../drive_c", "Gew\xFCnschtes Laufwerk ist bereits verbunden"},
        {"G:", "\\\\VAROSRV\\DATEN", "/", "Gew\xFCnschtes Laufwerk ist bereits verbunden"},
        {"G:", "\\\\VAROSRV\\DATEN", "../unc/varosrv/daten/x",
         "Gew\xFCnschtes Laufwerk ist bereits verbunden"},
    };
    for (const Case& c : cases) {
        fs::remove(g());
        if (c.gLinksTo != nullptr) {
            fs::create_directory_symlink(c.gLinksTo, g());
        }
        const std::size_t before = gui.op.boxes().size();
        EXPECT_FALSE(netLogon(c.drive, c.share)) << c.drive << c.share;
        EXPECT_EQ(starter().cErr, c.text);
        ASSERT_EQ(gui.op.boxes().size(), before + 1);
        EXPECT_EQ(gui.op.boxes().back().text, c.text);
        if (c.gLinksTo != nullptr) {
            EXPECT_EQ(fs::read_symlink(g()), c.gLinksTo); // left alone
        }
    }
    EXPECT_FALSE(starter().lNetConnected);
}

// Names that would lead out of the share tree, or name no single folder below it, are no share.
TEST_F(NetLogonTest, ANameThatIsNoFolderBelowTheSharesMakesNoLink) {
    fs::create_directories(share("daten") / "x");
    const std::string names[] = {
        "\\\\..\\..",
        "\\\\.\\..",
        "\\\\..\\VAROSRV",
        "\\\\VAROSRV\\..",
        "\\\\VAROSRV\\.",
        "\\\\.\\VAROSRV",
        "\\\\\\DATEN",
        "\\\\VAROSRV\\",
        "\\\\VAROSRV",
        "\\\\VAROSRV/DATEN",
        "\\\\VAROSRV\\DATEN\\X",
        "\\\\VAROSRV\\DATEN/X",
        std::string("\\\\VAROSRV\\DA\0TEN", 16),
    };
    for (const std::string& name : names) {
        EXPECT_FALSE(netLogon("G:", name)) << name;
        EXPECT_EQ(starter().cErr, "Server oder Freigabename ung\xFCltig oder nicht vorhanden")
            << name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(g()))) << name;
    }
    EXPECT_FALSE(starter().lNetConnected);
}

// Starters that connect the free letter at the same moment (a workstation whose programs are
// started together): each finds the letter connected to the share, whichever made the link.
TEST_F(NetLogonTest, StartsThatConnectTheLetterAtOnceAllFindItConnected) {
    constexpr int racers = 3;
    constexpr int rounds = 30;
    const std::string racer = VARO_NET_LOGON_RACER;
    for (int round = 0; round < rounds; ++round) {
        fs::remove(g());
        const std::string go = "go" + std::to_string(round);
        ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
        // Held open here, the pipe neither blocks the racers' opens nor ends their reads.
        const int gate = ::open(go.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(gate, 0);
        std::vector<pid_t> pids;
        std::vector<std::string> results;
        for (int i = 0; i < racers; ++i) {
            results.push_back("result" + std::to_string(round) + "-" + std::to_string(i));
            std::vector<std::string> args = {racer, go, results.back(), "G:", "\\\\VAROSRV\\DATEN"};
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            pid_t pid = 0;
            ASSERT_EQ(posix_spawn(&pid, racer.c_str(), nullptr, nullptr, argv.data(), environ), 0);
            pids.push_back(pid);
        }
        for (const std::string& result : results) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!fs::exists(result + ".ready") && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const std::string bytes(racers, 'g');
        ASSERT_EQ(::write(gate, bytes.data(), bytes.size()), racers);
        for (const pid_t pid : pids) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        ::close(gate);
        for (const std::string& result : results) {
            EXPECT_EQ(world.readFile(result), "TRUE") << "round " << round;
        }
        EXPECT_TRUE(fs::equivalent(g(), share("daten"))) << "round " << round;
    }
}

// The logoff knows the link that the logon made by where it points, also when the share's folder
// is gone meanwhile and the Windows root is named relative to the current directory.
TEST_F(NetLogonTest, LogoffRemovesTheLinkOfThisStartAlsoWhenItsShareIsGone) {
    const varo::test::ScopedEnvironment relativeRoot("VARO_WINROOT", ".");
    ASSERT_TRUE(netLogon("G:", "\\\\VAROSRV\\DATEN"));
    fs::remove_all(share("daten"));
    starter().cDBFDir = "G:\\";
    EXPECT_TRUE(netLogoff());
    EXPECT_FALSE(fs::exists(fs::symlink_status(g())));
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

// A TEADR.DBF that is no table ends the start as a runtime error, which takes the refusal's way
// out: the drive this start connected goes down.
TEST_F(NetLogonTest, ARuntimeErrorOfTheChecksDisconnectsTheDrive) {
    fs::create_directories(share("daten") / "varo");
    std::ofstream(share("daten") / "varo" / "KONST.DBF").close();
    std::ofstream(share("daten") / "varo" / "EINM95.DBF").close();
    std::ofstream(share("daten") / "varo" / "TEADR.DBF") << "keine Tabelle";
    writeSuiteIni("G:\\VARO\\", "\\\\VAROSRV\\DATEN", "", "");
    EXPECT_EQ(runStarter(), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(g())));
    EXPECT_FALSE(starter().lNetConnected);
}

// Once the splash window has started the main program, a runtime error no longer refuses the
// start: the drive stays connected for the main program, and nothing asks to disconnect it.
TEST_F(NetLogonTest, ARuntimeErrorAfterTheMainProgramStartedLeavesTheDriveToIt) {
    ASSERT_TRUE(netLogon("G:", "\\\\VAROSRV\\DATEN"));
    starter().cDBFDir = "G:\\";
    starter().mainProgramStarted = true;
    EXPECT_EQ(endAfterRuntimeError(std::make_exception_ptr(std::runtime_error("Fenster weg"))), 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"wvarostart: Laufzeitfehler: Fenster weg"});
    EXPECT_TRUE(fs::is_symlink(g()));
    EXPECT_TRUE(starter().lNetConnected);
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
