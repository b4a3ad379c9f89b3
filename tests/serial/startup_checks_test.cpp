#include "serial/startup_checks.hpp"

#include "platform/files.hpp"
#include "platform/profile.hpp"
#include "platform/settings.hpp"
#include "platform/text.hpp"
#include "resources/serial_resources.hpp"
#include "shared/log_writers.hpp"
#include "shared/program_windows.hpp"
#include "shared/runtime_error.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/scoped_environment.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::serial {
namespace {

namespace profile = platform::profile;

TEST(CommandLine, OnlyTheWordAutostartAfterTheProgramNameSelectsAutostart) {
    const std::pair<const char*, bool> cases[] = {
        {"wvaroserial AUTOSTART", true},
        {"C:\\VARO\\WVAROSERIAL.EXE autostart", true},
        {"wvaroserial    AutoStart   ", true},
        {"\"C:\\Program Files\\Varo\\wvaroserial.exe\" AUTOSTART", true},
        {"\"C:\\Program Files\\Varo\\wvaroserial.exe\"", false},
        {"wvaroserial", false},
        {"wvaroserial AUTOSTARTEN", false},
        {"wvaroserial AUTO START", false},
        {"", false},
    };
    for (const auto& [line, autostart] : cases) {
        EXPECT_EQ(commandAsksForAutostart(line), autostart) << line;
    }
}

class StartupChecksTest : public ::testing::Test {
  protected:
    StartupChecksTest() {
        shared::programWindows() = {};
        shared::programWindows().settingsSubkey = subkey.name();
        shared::logState() = {};
        profile::writeString(profile::Target::winIni(), "VARO", "Directory", std::nullopt);
    }
    ~StartupChecksTest() override {
        profile::writeString(profile::Target::winIni(), "VARO", "Directory", std::nullopt);
        platform::setDefaultDirectory("");
        platform::setSearchPath("");
        shared::programWindows() = {};
    }

    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : gui.op.boxes()) {
            texts.push_back(box.caption + ": " + box.text);
        }
        return texts;
    }
    std::string stored(const char* name) const {
        return platform::queryRTRegString(subkey.name(), name);
    }
    std::string suiteKey(const char* key) const {
        return profile::readString(profile::Target::file(values.oSuiteIni->fullPath()),
                                   "Directories", key, "-", 1024);
    }

    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    test::HeadlessGui gui{resources::serialResources()};
    ConverterValues values;
};

TEST_F(StartupChecksTest, MissingSettingsAreWrittenWithTheStartValues) {
    loadSerialSettings(values);
    EXPECT_EQ(stored("SerialPort"), "Com2");
    EXPECT_EQ(stored("Parity"), "None");
    EXPECT_EQ(stored("Databits"), "8");
    EXPECT_EQ(stored("Stopbits"), "0");
    EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "Baudrate"), 9600u);
    EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "Auswerter"), 1u);
    EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "Timeout"), 1000u);
    EXPECT_EQ(values.nBaud, 9600);
    EXPECT_EQ(values.nTimeout, 1000);
}

TEST_F(StartupChecksTest, StoredSettingsAreTakenAsTheyStand) {
    platform::setRTRegString(subkey.name(), "SerialPort", "Com4  ");
    platform::setRTRegInt(subkey.name(), "Baudrate", 0);
    platform::setRTRegString(subkey.name(), "Parity", "odd");
    platform::setRTRegString(subkey.name(), "Stopbits", "2");
    platform::setRTRegInt(subkey.name(), "Timeout", 250);
    loadSerialSettings(values);
    EXPECT_EQ(values.cPort, "Com4");
    EXPECT_EQ(values.nBaud, 9600);
    EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "Baudrate"), 9600u);
    EXPECT_EQ(values.cParity, "odd");
    EXPECT_EQ(values.nParity, 0); // letter case counts: "odd" is no parity name
    EXPECT_EQ(values.cStopbits, "2");
    EXPECT_EQ(values.nTimeout, 250);
}

TEST_F(StartupChecksTest, AStoredNumberTooLargeForAWholeNumberIsARuntimeError) {
    platform::setRTRegInt(subkey.name(), "Timeout", 2147483648u);
    try {
        loadSerialSettings(values);
        FAIL() << "the overflow went unnoticed";
    } catch (const shared::RuntimeError& error) {
        EXPECT_EQ(error.info().genCode, shared::gencode::conversionOverflow);
    }
}

TEST_F(StartupChecksTest, ASwitchIsOnForAnyValueButZeroAndNeverOverflows) {
    for (const std::uint32_t stored : {0u, 1u, 2147483648u, 4294967295u}) {
        for (const char* name : {"MsgPopUp", "NoMsgPopUp", "NoSerialAutostart"}) {
            platform::setRTRegInt(subkey.name(), name, stored);
        }
        ASSERT_NO_THROW(loadSwitches(values)) << stored;
        const shared::ProgramWindows& windows = shared::programWindows();
        EXPECT_EQ(windows.lMsgPopUp, stored != 0) << stored;
        EXPECT_EQ(windows.lNoMsgPopUp, stored != 0) << stored;
        EXPECT_EQ(values.lNoSerialAutostart, stored != 0) << stored;
    }
}

TEST_F(StartupChecksTest, WithoutVaroIniAndSuiteEntryTheEntryIsWrittenAndStartupEnds) {
    EXPECT_FALSE(locateSuiteIni(values));
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Hinweis: VARO.INI fehlt oder fehlerhafter Eintrag in WIN.INI !"});
    const std::string expected =
        std::string{platform::currentDrive(), ':', '\\'} + platform::currentDirectory();
    EXPECT_EQ(profile::readString(profile::Target::winIni(), "VARO", "Directory", "", 1024),
              expected);
}

TEST_F(StartupChecksTest, VaroIniFoundThroughWinIniBecomesTheCurrentDirectory) {
    world.writeFile("suite/VARO.INI", "[Directories]\r\n");
    world.writeFile("suite/KONST.DBF", "");
    profile::writeString(profile::Target::winIni(), "VARO", "Directory",
                         world.windowsPath() + "suite\\");
    ASSERT_TRUE(locateSuiteIni(values));
    EXPECT_TRUE(
        platform::equalsIgnoreCase(platform::absolutePath("."), world.windowsPath() + "suite"));
    // DBFDirectory was empty: it gets the program's directory, and the data files are still
    // searched where VARO.INI was found.
    EXPECT_EQ(suiteKey("DBFDirectory"), platform::programDirectory());
    EXPECT_TRUE(checkDataDirectory());
    const std::string log = world.readFile("suite/LOG.TXT");
    EXPECT_NE(log.find(" | >?\?\?< | WINPARAMETER Benutze VARO.INI in " +
                       platform::programDirectory() + "\r\n"),
              std::string::npos);
    EXPECT_NE(log.find(" | >?\?\?< | DOSPARAMETER Benutze VARO.INI in " +
                       platform::upper(world.windowsPath() + "suite") + "\r\n"),
              std::string::npos);
}

TEST_F(StartupChecksTest, DataDirectoryIsWhereKonstDbfIsSearched) {
    world.writeFile("VARO.INI",
                    "[Directories]\r\nDBFDirectory=" + world.windowsPath() + "daten\\\r\n");
    ASSERT_TRUE(locateSuiteIni(values));
    EXPECT_FALSE(checkDataDirectory());
    EXPECT_EQ(boxes().back(),
              "Hinweis: Varo - Datenbanken fehlen oder fehlerhafter Eintrag in WIN.INI !");
    world.writeFile("daten/KONST.DBF", "");
    EXPECT_TRUE(checkDataDirectory());
}

TEST_F(StartupChecksTest, AnUnusableTemporaryDirectoryFallsBackToTemp) {
    world.writeFile("VARO.INI", "[Directories]\r\nTMPDirectory=" + world.windowsPath() +
                                    "fehlt\\nicht\\da\r\nLogDirectory=" + world.windowsPath() +
                                    "log\r\n");
    std::filesystem::create_directory(world.hostPath() / "temp");
    std::filesystem::create_directory(world.hostPath() / "log");
    test::ScopedEnvironment temp("TEMP", world.windowsPath() + "temp");
    ASSERT_TRUE(locateSuiteIni(values));
    checkWorkDirectories(values);
    EXPECT_TRUE(platform::equalsIgnoreCase(values.cTmpDir, world.windowsPath() + "temp\\"));
    EXPECT_EQ(suiteKey("TMPDirectory"), values.cTmpDir);
    EXPECT_EQ(shared::logState().cLogDir, platform::upper(world.windowsPath() + "log\\"));
    EXPECT_EQ(suiteKey("ELSDirectory"), "");
    EXPECT_TRUE(boxes().empty());
}

// A log directory that takes no file is not kept after its message: the log files then carry no
// directory, so the lines go to the current directory instead of each waiting out its retries in
// the unusable one and getting lost.
TEST_F(StartupChecksTest, AfterAnUnusableLogDirectoryTheLogsGoToTheCurrentDirectory) {
    world.writeFile("VARO.INI", "[Directories]\r\nLogDirectory=" + world.windowsPath() +
                                    "fehlt\\nicht\\da\r\n");
    ASSERT_TRUE(locateSuiteIni(values));
    checkWorkDirectories(values);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Hinweis: VARO.INI - Fehlerhafter Eintrag in \xB4"
                                                "LogDirectory\xB4 !"});
    EXPECT_EQ(shared::logState().cLogDir, "");

    // Each reading moves the clock on, so a retry in the wrong directory ends in milliseconds.
    test::ManualClock clock{{platform::Date::fromYmd(2010, 1, 17), 8, 5, 9, 0},
                            std::chrono::milliseconds{1}};
    test::ClockScope scope{clock};
    shared::logFile("L O G I N   (Start Varo-Serial)");
    EXPECT_EQ(world.readFile("FMSLOG.TXT"),
              "17.01.2010 | 08:05:09 | L O G I N   (Start Varo-Serial)\r\n");
}

TEST_F(StartupChecksTest, AbsentDirectoryKeysLeaveTheDirectoriesEmptyAndWriteTheLogDirectory) {
    world.writeFile("VARO.INI", "[Directories]\r\nELSDirectory=" + world.windowsPath() +
                                    "fehlt\\nicht\\da\r\n");
    ASSERT_TRUE(locateSuiteIni(values));
    checkWorkDirectories(values);
    EXPECT_EQ(values.cTmpDir, "");
    EXPECT_EQ(suiteKey("TMPDirectory"), "-");
    EXPECT_EQ(shared::logState().cLogDir, "");
    EXPECT_EQ(suiteKey("LogDirectory"), platform::programDirectory());
    EXPECT_EQ(boxes(), std::vector<std::string>{"Hinweis: VARO.INI - Fehlerhafter Eintrag in \xB4"
                                                "ELSDirectory\xB4 !"});
}

} // namespace
} // namespace varo::serial
