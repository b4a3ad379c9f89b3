/*
 * Checks runStartUpChecks against a scratch installation: every failing check shows one "Hinweis"
 * box and ends the start with false, and when two faults are present the earlier check is the one
 * that reports. A good start resolves the data, temporary and log directories from VARO.INI, tests
 * each with a file named TEST, and writes the temporary directory back. The WIN.INI entry that
 * points to the suite directory is followed, or is written when VARO.INI is missing. A temporary
 * directory that takes no file falls back through the environment and fixed places, while a bad
 * log directory is only reported.
 */
#include "starter/start_up_checks.hpp"

#include "platform/db_server.hpp"
#include "platform/process.hpp"
#include "tests/starter/starter_fixture.hpp"
#include "tests/support/scoped_environment.hpp"

#include <filesystem>
#include <functional>

namespace varo::starter::test {
namespace {

namespace fs = std::filesystem;

using StartUpChecks = StarterTest;

// The cases show the order of the checks: VARO.INI, KONST.DBF, the lock marker, EINM95.DBF, then
// EMAIL1 in TEADR.DBF.
TEST_F(StartUpChecks, EachFailingCheckShowsItsMessageAndEndsTheStart) {
    struct Case {
        const char* what;
        std::function<void(StarterTest&)> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"no VARO.INI and no suite directory entry",
         [](StarterTest& t) { fs::remove(t.world.hostPath() / "VARO.INI"); },
         "VARO.INI fehlt oder fehlerhafter Eintrag in WIN.INI !"},
        {"KONST.DBF missing in the configured data directory",
         [](StarterTest& t) { fs::remove(t.world.hostPath() / "DATEN" / "KONST.DBF"); },
         "DBF-Directory ist fehlerhaft oder Konst.DBF fehlt !"},
        {"no data directory configured and no KONST.DBF in the current directory",
         [](StarterTest& t) { t.writeSuiteIni("", "", "", ""); },
         "Varo - Datenbanken fehlen oder fehlerhafter Eintrag in VARO.INI oder WIN.INI !"},
        {"the lock marker REORG.CTL",
         [](StarterTest& t) { t.world.writeFile("DATEN/REORG.CTL", ""); },
         "Varo ist gesperrt - Bitte kontaktieren Sie Ihren Varo-Systemverwalter"},
        {"EINM95.DBF missing",
         [](StarterTest& t) { fs::remove(t.world.hostPath() / "DATEN" / "EINM95.DBF"); },
         "Varo - Bitte installieren Sie zuerst das Varo-Windows/DOS-Update auf mind. 3.45-H / "
         "2.85-H !"},
        {"TEADR.DBF of a data version without EMAIL1", [](StarterTest& t) { t.writeTeadr(false); },
         "Bitte zuerst Update auf mindestens Version 1.0P vom 16.4.2000 durchf\xFChren !"},
        // Two faults at once: the earlier check tells.
        {"KONST.DBF missing in the configured data directory, and the lock marker",
         [](StarterTest& t) {
             fs::remove(t.world.hostPath() / "DATEN" / "KONST.DBF");
             t.world.writeFile("DATEN/REORG.CTL", "");
         },
         "DBF-Directory ist fehlerhaft oder Konst.DBF fehlt !"},
        {"no KONST.DBF to be found, and the lock marker",
         [](StarterTest& t) {
             t.writeSuiteIni("", "", "", "");
             t.world.writeFile("REORG.CTL", ""); // where an empty data directory points
         },
         "Varo - Datenbanken fehlen oder fehlerhafter Eintrag in VARO.INI oder WIN.INI !"},
        {"the lock marker, and EINM95.DBF missing",
         [](StarterTest& t) {
             t.world.writeFile("DATEN/REORG.CTL", "");
             fs::remove(t.world.hostPath() / "DATEN" / "EINM95.DBF");
         },
         "Varo ist gesperrt - Bitte kontaktieren Sie Ihren Varo-Systemverwalter"},
        {"EINM95.DBF missing, and TEADR.DBF without EMAIL1",
         [](StarterTest& t) {
             fs::remove(t.world.hostPath() / "DATEN" / "EINM95.DBF");
             t.writeTeadr(false);
         },
         "Varo - Bitte installieren Sie zuerst das Varo-Windows/DOS-Update auf mind. 3.45-H / "
         "2.85-H !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StarterTest& fixture = *this;
        // Boxes pile up over the cases, so each case counts from the number shown before it.
        const std::size_t before = gui.op.boxes().size();
        // The fixture's good state is rebuilt at the start of each case, because the previous
        // case's arrange step broke part of it.
        writeSuiteIni(world.windowsPath() + "DATEN\\", "", world.windowsPath() + "TMP\\",
                      world.windowsPath() + "LOG\\");
        world.writeFile("DATEN/KONST.DBF", "");
        world.writeFile("DATEN/EINM95.DBF", "");
        writeTeadr(true);
        // The lock marker is removed from both places a case may put it: the data directory and
        // the current directory.
        fs::remove(world.hostPath() / "DATEN" / "REORG.CTL");
        fs::remove(world.hostPath() / "REORG.CTL");
        // Values found by the previous case's checks would otherwise carry over.
        starter() = {};
        c.arrange(fixture);

        EXPECT_FALSE(runStartUpChecks());
        ASSERT_EQ(gui.op.boxes().size(), before + 1);
        EXPECT_EQ(gui.op.boxes().back().caption, "Hinweis");
        EXPECT_EQ(gui.op.boxes().back().text, c.message);
        // Nothing after the failing check ran: the temporary directory was not tested.
        EXPECT_FALSE(fs::exists(world.hostPath() / "TMP" / "TEST"));
    }
}

TEST_F(StartUpChecks, ATeadrThatCannotBeOpenedIsARuntimeError) {
    fs::remove(world.hostPath() / "DATEN" / "TEADR.DBF");
    // A TEADR.DBF that cannot be opened comes out as an exception rather than as a box.
    EXPECT_THROW(runStartUpChecks(), platform::DbError);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(StartUpChecks, AGoodStartTestsTheDirectoriesAndWritesTheTemporaryOneBack) {
    EXPECT_TRUE(runStartUpChecks());
    EXPECT_TRUE(boxes().empty());
    const StarterValues& values = starter();
    // Both directories come back upper-cased and ending in a backslash.
    EXPECT_EQ(values.cDBFDir, platform::upper(world.windowsPath()) + "DATEN\\");
    EXPECT_EQ(values.tempDisk, platform::upper(world.windowsPath()) + "TMP\\");
    // The temporary directory the checks settled on is written back into VARO.INI.
    EXPECT_EQ(suiteKey("TMPDirectory"), values.tempDisk);
    EXPECT_EQ(cLogDir(), platform::upper(world.windowsPath()) + "LOG\\");
    EXPECT_TRUE(fs::exists(world.hostPath() / "TMP" / "TEST"));
    EXPECT_TRUE(fs::exists(world.hostPath() / "LOG" / "TEST"));
    // The line about VARO.INI goes to LOG.TXT in the current directory: the log directory is
    // read later.
    EXPECT_NE(world.readFile("LOG.TXT").find(" | >?\?\?< | WINPARAMETER Benutze VARO.INI in " +
                                             platform::programDirectory() + "\r\n"),
              std::string::npos);
}

TEST_F(StartUpChecks, TheSuiteDirectoryEntryLeadsToVaroIniAndBecomesTheCurrentDirectory) {
    world.writeFile("SUITE/VARO.INI", world.readFile("VARO.INI"));
    fs::remove(world.hostPath() / "VARO.INI");
    // The WIN.INI entry under section VARO names the directory that holds VARO.INI.
    platform::profile::writeString(platform::profile::Target::winIni(), "VARO", "Directory",
                                   world.windowsPath() + "SUITE\\");
    EXPECT_TRUE(runStartUpChecks());
    // substr(3) drops the drive and its backslash from the Windows path, since the current
    // directory is compared without them; both sides are upper-cased so that case does not matter.
    EXPECT_EQ(platform::upper(platform::currentDirectory()),
              platform::upper(world.windowsPath().substr(3) + "SUITE"));
}

TEST_F(StartUpChecks, WithoutVaroIniAnEmptySuiteDirectoryEntryIsWrittenWithTheCurrentDirectory) {
    fs::remove(world.hostPath() / "VARO.INI");
    EXPECT_FALSE(runStartUpChecks());
    const std::string entry = platform::profile::readString(platform::profile::Target::winIni(),
                                                            "VARO", "Directory", "", 1024);
    // The entry is written without the trailing backslash, so one is added before the comparison.
    EXPECT_TRUE(platform::equalsIgnoreCase(entry + "\\", world.windowsPath())) << entry;
}

TEST_F(StartUpChecks, EmptyDirectoryKeysAreWrittenWithTheProgramDirectoryForTheNextStart) {
    writeSuiteIni("", "", "", "");
    world.writeFile("KONST.DBF", "");
    world.writeFile("EINM95.DBF", "");
    writeTeadr(true, "TEADR.DBF"); // found relative to the current directory
    EXPECT_TRUE(runStartUpChecks());
    // suiteKey returns "-" for a key that is absent, so an empty result means the key is present
    // and empty.
    EXPECT_EQ(suiteKey("DBFDirectory"), platform::programDirectory());
    EXPECT_EQ(suiteKey("LogDirectory"), platform::programDirectory());
    // The TMPDirectory key stays empty because no temporary directory was tested, so there was
    // nothing to write.
    EXPECT_EQ(suiteKey("TMPDirectory"), ""); // not tested, not written
    EXPECT_EQ(starter().cDBFDir, "");
    EXPECT_EQ(starter().tempDisk, "");
    EXPECT_EQ(cLogDir(), "");
}

TEST_F(StartUpChecks, AMissingTemporaryDirectoryFallsBackToTempAndIsWrittenBack) {
    // The file "keep" makes the directory exist, so TEMP points to a usable place.
    world.writeFile("OTHERTMP/keep", "");
    const varo::test::ScopedEnvironment temp("TEMP", world.windowsPath() + "OTHERTMP");
    writeSuiteIni(world.windowsPath() + "DATEN\\", "", world.windowsPath() + "GONE\\",
                  world.windowsPath() + "LOG\\");
    EXPECT_TRUE(runStartUpChecks());
    EXPECT_TRUE(boxes().empty());
    // TEMP is given without a trailing backslash; the fallback adds one before storing the value.
    EXPECT_EQ(starter().tempDisk, world.windowsPath() + "OTHERTMP\\");
    EXPECT_EQ(suiteKey("TMPDirectory"), world.windowsPath() + "OTHERTMP\\");
}

// A directory that takes no test file, also for root: its name "TEST" is taken by a directory.
// What it made is taken away again, since it may lie outside the scratch world.
class TestFileTaken {
  public:
    // directoryMade_ is taken before create_directories runs, so the destructor removes only a
    // directory this object made.
    explicit TestFileTaken(const fs::path& directory)
        : directory_(directory), directoryMade_(!fs::exists(directory)) {
        fs::create_directories(directory);
        // A regular file named TEST would keep a directory of that name from being made, so it is
        // removed first.
        if (fs::is_regular_file(directory / "TEST")) {
            fs::remove(directory / "TEST"); // the empty test file of an earlier start
        }
        // create_directory returns false when TEST already exists as a directory, and then the
        // destructor leaves it alone.
        testMade_ = fs::create_directory(directory / "TEST");
    }
    ~TestFileTaken() {
        // Removal errors are swallowed so the destructor cannot throw; fs::remove also takes away
        // only an empty directory.
        std::error_code ignored;
        if (testMade_) {
            fs::remove(directory_ / "TEST", ignored);
        }
        if (directoryMade_) {
            fs::remove(directory_, ignored);
        }
    }
    // A copy would remove the same directories a second time.
    TestFileTaken(const TestFileTaken&) = delete;
    TestFileTaken& operator=(const TestFileTaken&) = delete;

  private:
    fs::path directory_;
    bool directoryMade_;
    bool testMade_ = false;
};

TEST_F(StartUpChecks, TheTemporaryDirectoryFallsBackPastABadTempAndOnlyAGoodOneIsWrittenBack) {
    const std::string configured = world.windowsPath() + "GONE\\";
    writeSuiteIni(world.windowsPath() + "DATEN\\", "", configured, world.windowsPath() + "LOG\\");
    world.writeFile("AFILE", "a file where TEMP wants a directory");
    // TEMP points below a regular file, where no directory can be made.
    const varo::test::ScopedEnvironment temp("TEMP", world.windowsPath() + "AFILE\\SUB");
    world.writeFile("TMPDIR/keep", "");
    {
        SCOPED_TRACE("TEMP bad, TMP good");
        const varo::test::ScopedEnvironment tmp("TMP", world.windowsPath() + "TMPDIR");
        EXPECT_TRUE(runStartUpChecks());
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(starter().tempDisk, world.windowsPath() + "TMPDIR\\");
        EXPECT_EQ(suiteKey("TMPDirectory"), world.windowsPath() + "TMPDIR\\");
    }
    {
        SCOPED_TRACE("all four candidates bad");
        // The first block wrote TMPDIR back into VARO.INI, so the configured bad value is restored
        // here.
        writeSuiteIni(world.windowsPath() + "DATEN\\", "", configured,
                      world.windowsPath() + "LOG\\");
        // Each TestFileTaken stands until the end of the block, so all the fallbacks stay unusable
        // while the checks run.
        const TestFileTaken tmpTaken(world.hostPath() / "TMPDIR");
        const varo::test::ScopedEnvironment tmp("TMP", world.windowsPath() + "TMPDIR");
        const TestFileTaken cTempTaken(platform::hostPath("C:\\TEMP"));
        const TestFileTaken programDirectoryTaken(platform::hostPath(platform::programDirectory()));
        starter() = {}; // a start of its own, in the suite directory again
        platform::setDefaultDirectory("");
        platform::setSearchPath("");
        EXPECT_TRUE(runStartUpChecks());
        // When no candidate takes a file, the start still succeeds, with one box naming the
        // TMPDirectory key.
        EXPECT_EQ(boxes(), std::vector<std::string>{"Hinweis: VARO.INI - Fehlerhafter Eintrag in "
                                                    "\xB4TMPDirectory\xB4 !"});
        EXPECT_EQ(starter().tempDisk, "");
        EXPECT_EQ(suiteKey("TMPDirectory"), configured) << "nothing is written back";
    }
}

TEST_F(StartUpChecks, ALogDirectoryThatTakesNoFileIsReportedAndTheStartGoesOn) {
    writeSuiteIni(world.windowsPath() + "DATEN\\", "", world.windowsPath() + "TMP\\",
                  world.windowsPath() + "GONE\\");
    // Unlike a bad temporary directory, a bad log directory has no fallback; the start still
    // returns true.
    EXPECT_TRUE(runStartUpChecks());
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Hinweis: VARO.INI - Fehlerhafter Eintrag in \xB4LogDirectory\xB4 !"});
    EXPECT_EQ(cLogDir(), "");
}

} // namespace
} // namespace varo::starter::test
