// The Linux side of the Windows view: drive letters, UNC names, the root itself, and holds of
// other programs through flock.
#include "platform/files.hpp"
#include "platform/linux/windows_root.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varo::platform {
namespace {

namespace fs = std::filesystem;
using linux_host::toHost;
using linux_host::toWindows;

// Sets an environment variable for the life of the object.
class EnvironmentScope {
  public:
    EnvironmentScope(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            previous_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvironmentScope() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

  private:
    const char* name_;
    std::optional<std::string> previous_;
};

// Puts the process into another time zone for the life of the object.
class TimeZoneScope {
  public:
    explicit TimeZoneScope(const char* zone) : variable_("TZ", zone) { tzset(); }
    ~TimeZoneScope() { tzset(); }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

  private:
    EnvironmentScope variable_;
};

class WindowsRoot : public ::testing::Test {
  protected:
    fs::path root() const { return fs::canonical(world.hostPath()); }
    // The host path of a Windows path with the links of dosdevices/ and unc/ resolved.
    static fs::path resolved(std::string_view windowsPath) {
        return fs::weakly_canonical(hostPath(windowsPath));
    }
    void addDrive(char letter, const fs::path& target) const {
        fs::create_directories(target);
        linux_host::windowsRoot();
        fs::create_directory_symlink(target, root() / "dosdevices" / std::string{letter, ':'});
    }

    test::ScratchWorld world;
};

TEST_F(WindowsRoot, IsCreatedWithItsDefaultDrivesOnFirstUse) {
    const fs::path fresh = root() / "fresh";
    EnvironmentScope scope("VARO_WINROOT", fresh.c_str());
    EXPECT_TRUE(directoryExists(windowsDirectory()));
    EXPECT_EQ(fs::read_symlink(fresh / "dosdevices" / "c:"), "../drive_c");
    EXPECT_EQ(fs::read_symlink(fresh / "dosdevices" / "z:"), "/");
    EXPECT_TRUE(fs::is_directory(fresh / "drive_c" / "windows"));
    EXPECT_EQ(hostPath("C:\\WINDOWS\\WIN.INI"), (fresh / "dosdevices/c:/windows/WIN.INI").string());
}

TEST_F(WindowsRoot, DefaultsToTheDataHome) {
    EnvironmentScope noRoot("VARO_WINROOT", nullptr);
    {
        EnvironmentScope dataHome("XDG_DATA_HOME", (root() / "xdg").c_str());
        EXPECT_EQ(linux_host::windowsRoot(), root() / "xdg" / "varo");
        EXPECT_TRUE(fs::is_symlink(root() / "xdg" / "varo" / "dosdevices" / "z:"));
    }
    EnvironmentScope noDataHome("XDG_DATA_HOME", nullptr);
    EnvironmentScope home("HOME", (root() / "home").c_str());
    EXPECT_EQ(linux_host::windowsRoot(), root() / "home" / ".local" / "share" / "varo");
}

TEST_F(WindowsRoot, AnotherDriveLetterMapsThroughItsLink) {
    addDrive('g', root() / "srv" / "varo-daten");
    world.writeFile("srv/varo-daten/Varo/KONST.DBF", "k");
    EXPECT_EQ(resolved("g:\\varo\\konst.dbf"), root() / "srv/varo-daten/Varo/KONST.DBF");
    EXPECT_TRUE(fileExists("G:\\VARO\\KONST.DBF"));
    EXPECT_EQ(toWindows(root() / "srv/varo-daten/Varo"), "G:\\Varo");
    EXPECT_EQ(toWindows(root() / "srv/varo-daten"), "G:\\");

    EXPECT_FALSE(fileExists("Q:\\VARO\\KONST.DBF")) << "no link for Q:";
    EXPECT_EQ(lastFileError(), winerror::pathNotFound);
}

TEST_F(WindowsRoot, TheCurrentDirectoryIsSeenOnTheDriveWithTheLongestLink) {
    addDrive('g', root() / "srv");
    addDrive('h', root() / "srv" / "Inner");
    fs::create_directories(root() / "srv" / "Inner" / "Deep");
    ASSERT_TRUE(setCurrentDirectory("G:\\INNER\\deep"));
    EXPECT_EQ(currentDrive(), 'H');
    EXPECT_EQ(currentDirectory(), "Deep");
    EXPECT_EQ(toWindows(root() / "drive_c" / "windows"), "C:\\windows");
    EXPECT_EQ(toWindows("/"), "Z:\\");
    EXPECT_EQ(toWindows(root() / "srv" / "x"), "G:\\x");
    EXPECT_EQ(absolutePath("\\WVARO.EXE"), "H:\\WVARO.EXE");
    EXPECT_EQ(absolutePath("G:rel"), "G:\\rel") << "another drive: its root";
    EXPECT_EQ(absolutePath("H:rel"), "H:\\Deep\\rel") << "the current drive: the current directory";
}

TEST_F(WindowsRoot, UncNamesMapThroughTheUncDirectory) {
    fs::create_directories(root() / "unc" / "server");
    fs::create_directories(root() / "share-dir");
    fs::create_directory_symlink(root() / "share-dir", root() / "unc" / "server" / "Varo");
    world.writeFile("share-dir/Daten/X.TXT", "x");
    EXPECT_TRUE(fileExists("\\\\SERVER\\VARO\\DATEN\\x.txt"));
    EXPECT_TRUE(fileExists("//server/varo/daten/X.TXT"));
    EXPECT_EQ(resolved("\\\\Server\\Varo\\Daten\\..\\new.txt"), root() / "share-dir/new.txt");
    EXPECT_FALSE(fileExists("\\\\OTHER\\VARO\\DATEN\\X.TXT"));
}

TEST_F(WindowsRoot, AnExactMatchWinsOverOtherSpellings) {
    world.writeFile("Case/DATA/x", "upper");
    world.writeFile("Case/Data/x", "mixed");
    const std::string base = world.windowsPath() + "Case\\";
    EXPECT_EQ(resolved(base + "DATA\\x"), root() / "Case/DATA/x");
    EXPECT_EQ(resolved(base + "Data\\x"), root() / "Case/Data/x");
    EXPECT_TRUE(fileExists(base + "data\\X"));
}

TEST_F(WindowsRoot, NamesAreAnsiOnTheWindowsSideAndUtf8OnTheHost) {
    world.writeFile("M\xC3\xBCller.txt", "u");                      // "Müller.txt" in UTF-8
    EXPECT_TRUE(fileExists(world.windowsPath() + "M\xDCLLER.TXT")); // "MÜLLER.TXT" in 1252
    const auto entries = listDirectory(world.windowsPath() + "M*.TXT");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "M\xFCller.txt");
}

TEST_F(WindowsRoot, ListingTimesAreLocalTime) {
    TimeZoneScope zone("CET-1");
    world.writeFile("T.TXT", "");
    // 17.01.2010 07:05:09 UTC is 08:05:09 in CET.
    const timespec times[2] = {{1263711909, 0}, {1263711909, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root() / "T.TXT").c_str(), times, 0), 0);
    const auto entries = listDirectory(world.windowsPath() + "T.TXT");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].date.text(), "17.01.2010");
    EXPECT_EQ(entries[0].time, "08:05:09");
}

TEST_F(WindowsRoot, AnotherProgramsExclusiveFlockRefusesOpens) {
    world.writeFile("FMSLOG.TXT", "");
    const std::string log = world.windowsPath() + "FMSLOG.TXT";
    const int other = ::open((root() / "FMSLOG.TXT").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_TRUE(File::open(log, Access::read).isOpen()) << "an open without a lock holds nothing";
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(File::open(log, Access::read).isOpen());
    EXPECT_EQ(lastFileError(), winerror::sharingViolation);
    EXPECT_FALSE(eraseFile(log));
    ::close(other);
    EXPECT_TRUE(File::open(log, Access::read).isOpen());
}

TEST_F(WindowsRoot, EnvironmentPrefersTheExactName) {
    EnvironmentScope mixed("Varo_Test_Var", "mixed");
    EXPECT_EQ(environment("VARO_TEST_VAR"), "mixed");
    EnvironmentScope upper("VARO_TEST_VAR", "upper");
    EXPECT_EQ(environment("VARO_TEST_VAR"), "upper");
    EXPECT_EQ(environment("Varo_Test_Var"), "mixed");
}

} // namespace
} // namespace varo::platform
