#include "shared/ini_file_spec.hpp"

#include "platform/files.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <random>

namespace varo::shared {
namespace {

namespace profile = platform::profile;

class IniFileSpecTest : public ::testing::Test {
  protected:
    IniFileSpec iniWith(const std::string& bytes) {
        world.writeFile("VARO.INI", bytes);
        return IniFileSpec(world.windowsPath() + "VARO.INI");
    }
    test::ScratchWorld world;
};

TEST_F(IniFileSpecTest, ABareNameGetsTheCurrentDriveAndDirectory) {
    EXPECT_EQ(IniFileSpec("VARO.INI").fullPath(), world.windowsPath() + "VARO.INI");

    const std::string root = std::string(1, platform::currentDrive()) + ":\\";
    ASSERT_TRUE(platform::setCurrentDirectory(root));
    EXPECT_EQ(IniFileSpec("VARO.INI").fullPath(), root + "\\VARO.INI");
}

TEST_F(IniFileSpecTest, ANameWithDriveOrDirectoryStaysAsItIs) {
    for (const char* name :
         {"D:\\VARO\\PROG\\VARO.INI", ".\\VARO.INI", "..\\VARO.INI", "INI\\VARO.INI",
          "INI/VARO.INI", "D:VARO.INI", "\\\\SERVER\\SHARE\\VARO.INI"}) {
        EXPECT_EQ(IniFileSpec(name).fullPath(), name);
    }
}

TEST_F(IniFileSpecTest, ARelativeNameReadsTheFileInTheCurrentDirectory) {
    world.writeFile("VARO.INI", "[Directories]\r\nDBFDirectory=G:\\VARO\r\n");
    EXPECT_EQ(IniFileSpec(".\\VARO.INI").getString("Directories", "DBFDirectory"), "G:\\VARO");
    EXPECT_EQ(IniFileSpec("VARO.INI").getString("Directories", "DBFDirectory"), "G:\\VARO");
}

TEST_F(IniFileSpecTest, GetStringLosesTrailingBlanksAndReadsMissingAndEmptyAlike) {
    const IniFileSpec ini = iniWith("[Directories]\r\nDBFDirectory=\"g:\\varo\\daten   \"\r\n"
                                    "Empty=\r\nLong=" +
                                    std::string(1500, 'x') + "\r\n");
    EXPECT_EQ(ini.getString("Directories", "DBFDirectory"), "g:\\varo\\daten");
    EXPECT_EQ(ini.getStringUpper("Directories", "DBFDirectory"), "G:\\VARO\\DATEN");
    EXPECT_EQ(ini.getString("Directories", "Empty"), "");
    EXPECT_EQ(ini.getString("Directories", "Missing"), "");
    EXPECT_EQ(ini.getString("Missing", "Missing"), "");
    EXPECT_EQ(ini.getString("Directories", "Long"), std::string(1023, 'x'));
}

TEST_F(IniFileSpecTest, GetIntReadsNegativeNumbersAsZero) {
    const IniFileSpec ini = iniWith("[Fenster]\r\nm5=-5\r\ntw=12\r\nbig=2147483648\r\n");
    EXPECT_EQ(ini.getInt("Fenster", "m5"), 0);
    EXPECT_EQ(ini.getInt("Fenster", "tw"), 12);
    EXPECT_EQ(ini.getInt("Fenster", "big"), 0);
    EXPECT_EQ(ini.getInt("Fenster", "missing"), 0);
}

TEST_F(IniFileSpecTest, WriteIntWritesTheDigitsAlone) {
    IniFileSpec ini(world.windowsPath() + "VARO.INI");
    ini.writeInt("Fenster", "Hoehe", 42).writeInt("Fenster", "Breite", -7);
    EXPECT_EQ(world.readFile("VARO.INI"), "[Fenster]\r\nHoehe=42\r\nBreite=-7\r\n");
}

TEST_F(IniFileSpecTest, GetSectionListsTheKeysInFileOrderWithTheirValues) {
    const IniFileSpec ini = iniWith("[VaroUpdate]\r\nZwang=1\r\n; a comment\r\n"
                                    "Pfad = G:\\UPDATE  \r\n[Other]\r\nx=1\r\n");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ini.getSection("varoupdate"), (Pairs{{"Zwang", "1"}, {"Pfad", "G:\\UPDATE"}}));
    EXPECT_EQ(ini.getSection("Missing"), Pairs{});
}

TEST_F(IniFileSpecTest, GetSectionLeavesOutTheNameThatTheBufferCut) {
    // 12 characters a name with its NUL: 85 names fit into 1024, the 86th is cut.
    std::string text = "[Many]\r\n";
    for (int i = 0; i < 120; ++i) {
        text += "Key" + std::to_string(1000 + i) + "0000=" + std::to_string(i) + "\r\n";
    }
    const auto pairs = iniWith(text).getSection("Many");
    ASSERT_EQ(pairs.size(), 85u);
    EXPECT_EQ(pairs.back(), (std::pair<std::string, std::string>{"Key10840000", "84"}));
}

TEST_F(IniFileSpecTest, DeleteEntryAndDeleteSection) {
    IniFileSpec ini = iniWith("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    ini.deleteEntry("A", "x").deleteSection("B");
    EXPECT_EQ(world.readFile("VARO.INI"), "[A]\r\ny=2\r\n");
}

TEST_F(IniFileSpecTest, CreateEmptiesTheFileUnlessItIsWinIni) {
    world.writeFile("VARO.INI", "[A]\r\nx=1\r\n");
    world.writeFile("win.ini", "[A]\r\nx=1\r\n");
    world.writeFile("WINX.INI", "[A]\r\nx=1\r\n");
    IniFileSpec(world.windowsPath() + "VARO.INI").create();
    IniFileSpec(world.windowsPath() + "win.ini").create();
    IniFileSpec(world.windowsPath() + "WINX.INI").create();
    IniFileSpec(world.windowsPath() + "NEW.INI").create();
    EXPECT_EQ(world.readFile("VARO.INI"), "");
    EXPECT_EQ(world.readFile("win.ini"), "[A]\r\nx=1\r\n");
    EXPECT_EQ(world.readFile("WINX.INI"), "");
    EXPECT_TRUE(platform::fileExists(world.windowsPath() + "NEW.INI"));
}

// WIN.INI is shared by every test program under Wine: each test takes a section of its own.
class WinIniFileSpecTest : public ::testing::Test {
  protected:
    ~WinIniFileSpecTest() override {
        profile::writeString(profile::Target::winIni(), section, std::nullopt, std::nullopt);
    }
    void winIniHas(const char* key, const char* value) const {
        ASSERT_TRUE(profile::writeString(profile::Target::winIni(), section, key, value));
    }
    std::string winIniValue(const char* key) const {
        return profile::readString(profile::Target::winIni(), section, key, "<none>", 1024);
    }

    test::ScratchWorld world;
    const std::string section = "VaroTest-" + std::to_string(std::random_device{}());
    WinIniFileSpec winIni;
};

TEST_F(WinIniFileSpecTest, ItsPathIsWinIniInTheWindowsDirectory) {
    EXPECT_EQ(winIni.fullPath(), platform::windowsDirectory() + "\\WIN.INI");
}

TEST_F(WinIniFileSpecTest, GetStringKeepsTrailingBlanksAndGetIntIsUnsigned) {
    winIniHas("Directory", "\"g:\\varo  \"");
    winIniHas("Count", "-5");
    EXPECT_EQ(winIni.getString(section, "Directory"), "g:\\varo  ");
    EXPECT_EQ(winIni.getStringUpper(section, "Directory"), "G:\\VARO  ");
    EXPECT_EQ(winIni.getString(section, "Missing"), "");
    EXPECT_EQ(winIni.getInt(section, "Count"), 4294967291);
    EXPECT_EQ(winIni.getInt(section, "Missing"), 0);
}

TEST_F(WinIniFileSpecTest, WritesReadsAndRemovalsGoToWinIni) {
    winIni.writeString(section, "Directory", "G:\\VARO").writeInt(section, "Count", 42);
    EXPECT_EQ(winIniValue("Directory"), "G:\\VARO");
    EXPECT_EQ(winIniValue("Count"), "42");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(winIni.getSection(section), (Pairs{{"Directory", "G:\\VARO"}, {"Count", "42"}}));

    winIni.deleteEntry(section, "Count");
    EXPECT_EQ(winIniValue("Count"), "<none>");
    EXPECT_EQ(winIniValue("Directory"), "G:\\VARO");
    winIni.deleteSection(section);
    EXPECT_EQ(winIniValue("Directory"), "<none>");
}

TEST_F(WinIniFileSpecTest, CreateLeavesWinIniAlone) {
    winIniHas("Directory", "G:\\VARO");
    winIni.create();
    EXPECT_EQ(winIniValue("Directory"), "G:\\VARO");
}

} // namespace
} // namespace varo::shared
