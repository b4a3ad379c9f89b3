// What the Linux profile functions add to the Windows behaviour: the file keeps its form, and it
// is replaced in one step.
#include "platform/profile.hpp"

#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace varo::platform::profile {
namespace {

namespace fs = std::filesystem;

// Tests of the profile functions on a scratch world; ini() names a file there by its Windows path.
class IniFile : public ::testing::Test {
  protected:
    Target ini(const std::string& name) const { return Target::file(world.windowsPath() + name); }
    test::ScratchWorld world;
};

TEST_F(IniFile, UntouchedLinesKeepTheirFormAndNewKeysGoBeforeTheBlankLines) {
    world.writeFile("VARO.INI", "[Directories]\r\nDBFDirectory = G:\\VARO\r\n\r\n"
                                "[Fenster]\n  X = 1 ; left\n");
    // The file is named in lower case; the new key goes after the section's last key and before
    // its blank line, written without spaces, while every other line keeps its spaces, comment and
    // "\n" end.
    EXPECT_TRUE(writeString(ini("varo.ini"), "Directories", "TMPDirectory", "C:\\TEMP"));
    EXPECT_EQ(world.readFile("VARO.INI"), "[Directories]\r\nDBFDirectory = G:\\VARO\r\n"
                                          "TMPDirectory=C:\\TEMP\r\n\r\n"
                                          "[Fenster]\n  X = 1 ; left\n");
}

// Each line keeps its own line end; a new line takes the file's first one, CR LF when the file
// has none.
TEST_F(IniFile, LineEndsStayAsTheFileHasThem) {
    struct Case {
        std::string before, section, key, value, after;
    };
    // In "[S]\rk=1\n" the first line end is "\r", so j=2 ends in "\r"; a last line without an end
    // stays without one unless a line follows it, and a file with no line end at all gets CR LF.
    const Case cases[] = {
        {"[Directories]\nDBFDirectory=G:\\VARO\n\n[Fenster]\nX=1\n", "Directories", "TMPDirectory",
         "C:\\TEMP",
         "[Directories]\nDBFDirectory=G:\\VARO\nTMPDirectory=C:\\TEMP\n\n[Fenster]\nX=1\n"},
        {"[S]\nk=1\ra=2\r\nb=3\n", "S", "k", "4", "[S]\nk=4\ra=2\r\nb=3\n"},
        {"[S]\rk=1\n", "S", "j", "2", "[S]\rk=1\nj=2\r"},
        {"[S]\r\nk=1", "S", "k", "2", "[S]\r\nk=2"},
        {"[S]\nk=1", "T", "j", "2", "[S]\nk=1\n[T]\nj=2\n"},
        {"[S]", "S", "k", "1", "[S]\r\nk=1\r\n"},
    };
    for (const Case& c : cases) {
        world.writeFile("test.ini", c.before);
        EXPECT_TRUE(writeString(ini("test.ini"), c.section, c.key, c.value));
        EXPECT_EQ(world.readFile("test.ini"), c.after) << c.before;
    }
}

// The lookup spells section and key with other bytes than the file; by the test's name the two
// differ only in case.
TEST_F(IniFile, NamesMatchWithoutRegardToTheCaseOfGermanLetters) {
    world.writeFile("test.ini", "[\xC4nderung]\r\n\xFC"
                                "ber=1\r\n");
    EXPECT_EQ(readString(ini("test.ini"), "\xE4NDERUNG",
                         "\xDC"
                         "BER",
                         "", 1024),
              "1");
}

TEST_F(IniFile, TheFileIsReplacedWholeAndKeepsItsPermissions) {
    world.writeFile("test.ini", "[S]\r\nk=1\r\n");
    const fs::path host = world.hostPath() / "test.ini";
    // 0640: owner read and write, group read.
    fs::permissions(host, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    struct stat before {};
    ASSERT_EQ(::stat(host.c_str(), &before), 0);

    EXPECT_TRUE(writeString(ini("test.ini"), "S", "k", "2"));
    struct stat after {};
    ASSERT_EQ(::stat(host.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // a new file took the name
    // The new file carries the old file's permission bits instead of a default.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(world.readFile("test.ini"), "[S]\r\nk=2\r\n");
    // Counting every entry of the top directory shows that nothing was left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(world.hostPath())) {
        ++entries;
    }
    EXPECT_EQ(entries, 3); // test.ini, dosdevices, drive_c: no temporary file is left
}

TEST_F(IniFile, AWriteThroughASymbolicLinkReplacesItsTarget) {
    world.writeFile("real.ini", "[S]\r\nk=1\r\n");
    // The link is relative, so it resolves to real.ini beside it.
    fs::create_symlink("real.ini", world.hostPath() / "link.ini");
    EXPECT_TRUE(writeString(ini("link.ini"), "S", "k", "2"));
    // The link itself survives: only the file it points to is replaced.
    EXPECT_TRUE(fs::is_symlink(world.hostPath() / "link.ini"));
    EXPECT_EQ(world.readFile("real.ini"), "[S]\r\nk=2\r\n");
}

TEST_F(IniFile, AFileThatCannotBeReadIsNotReplaced) {
    // A directory in the file's place can't be read, so writeString fails and leaves it standing.
    fs::create_directory(world.hostPath() / "test.ini");
    EXPECT_FALSE(writeString(ini("test.ini"), "S", "k", "1"));
    EXPECT_TRUE(fs::is_directory(world.hostPath() / "test.ini"));
}

TEST_F(IniFile, WinIniIsFoundWithoutRegardToCase) {
    // WIN.INI is stored in upper case under drive_c/windows.
    world.writeFile("drive_c/windows/WIN.INI", "[VARO]\r\nDirectory=G:\\VARO\r\n");
    EXPECT_EQ(readString(Target::winIni(), "Varo", "directory", "", 1024), "G:\\VARO");
    EXPECT_TRUE(writeString(Target::winIni(), "Varo", "Directory", "H:\\VARO"));
    EXPECT_EQ(world.readFile("drive_c/windows/WIN.INI"), "[VARO]\r\nDirectory=H:\\VARO\r\n");
    // The write went into the existing WIN.INI and made no lower-case copy beside it.
    EXPECT_FALSE(fs::exists(world.hostPath() / "drive_c/windows/win.ini"));
}

} // namespace
} // namespace varo::platform::profile
