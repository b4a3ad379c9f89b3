#include "platform/network_drive.hpp"

#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace varo::platform::network {
namespace {

namespace fs = std::filesystem;

class NetworkDriveTest : public ::testing::Test {
  protected:
    NetworkDriveTest() {
        fs::create_directories(world.hostPath() / "unc" / "varosrv" / "daten");
        fs::create_directories(world.hostPath() / "unc" / "varosrv" / "andere");
        fs::create_directories(world.hostPath() / "dosdevices");
    }
    fs::path link(const char* name) const { return world.hostPath() / "dosdevices" / name; }
    fs::path share(const char* name) const { return world.hostPath() / "unc" / "varosrv" / name; }

    test::ScratchWorld world;
};

TEST_F(NetworkDriveTest, ConnectingLinksTheLetterToTheShareFolderAndCancellingRemovesIt) {
    ASSERT_EQ(addConnection("G:", "\\\\VAROSRV\\DATEN"), 0u);
    ASSERT_TRUE(fs::is_symlink(link("g:")));
    EXPECT_TRUE(fs::equivalent(link("g:"), share("daten")));
    std::string remote;
    EXPECT_EQ(queryConnection("g:", remote), 0u);
    EXPECT_EQ(remote, "\\\\varosrv\\daten"); // as the folders are spelt
    EXPECT_EQ(cancelConnection("G:", false), 0u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link("g:"))));
    EXPECT_EQ(queryConnection("G:", remote), neterror::notConnected);
}

TEST_F(NetworkDriveTest, AnswersTheWindowsCodesWhereTheyHaveAMeaningHere) {
    fs::create_directory_symlink(share("andere"), link("h:"));
    fs::create_directory_symlink(world.hostPath(), link("k:"));
    struct Case {
        const char* what;
        unsigned result;
        unsigned expected;
    };
    const Case cases[] = {
        {"no such share", addConnection("G:", "\\\\VAROSRV\\FEHLT"), neterror::badNetName},
        {"no such server", addConnection("G:", "\\\\NIEMAND\\DATEN"), neterror::badNetName},
        {"not a share name", addConnection("G:", "C:\\DATEN"), neterror::badNetName},
        {"a share with a path below it", addConnection("G:", "\\\\VAROSRV\\DATEN\\X"),
         neterror::badNetName},
        {"a letter in use", addConnection("K:", "\\\\VAROSRV\\DATEN"), neterror::alreadyAssigned},
        {"a UNC name as the drive", addConnection("\\\\", "\\\\VAROSRV\\DATEN"),
         neterror::badDevice},
        {"a drive name without colon", addConnection("G", "\\\\VAROSRV\\DATEN"),
         neterror::badDevice},
        {"cancelling a free letter", cancelConnection("G:", false), neterror::notConnected},
        {"cancelling a local drive", cancelConnection("K:", false), neterror::notConnected},
        {"asking for a local drive",
         [] {
             std::string remote;
             return queryConnection("K:", remote);
         }(),
         neterror::notConnected},
        {"asking for a UNC name",
         [] {
             std::string remote;
             return queryConnection("\\\\", remote);
         }(),
         neterror::badDevice},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
    EXPECT_TRUE(fs::is_symlink(link("k:"))); // left alone
    std::string remote;
    EXPECT_EQ(queryConnection("H:", remote), 0u);
    EXPECT_EQ(remote, "\\\\varosrv\\andere"); // a link made by hand to the share's folder
}

TEST_F(NetworkDriveTest, AnOpenFileBelowTheDriveKeepsItConnectedUnlessForced) {
    ASSERT_EQ(addConnection("G:", "\\\\VAROSRV\\DATEN"), 0u);
    fs::create_directories(share("daten") / "sub");
    {
        std::ofstream open(share("daten") / "sub" / "KONST.DBF");
        ASSERT_TRUE(open);
        EXPECT_EQ(cancelConnection("G:", false), neterror::openFiles);
        EXPECT_TRUE(fs::is_symlink(link("g:")));
    }
    {
        std::ofstream open(share("daten") / "sub" / "KONST.DBF");
        EXPECT_EQ(cancelConnection("G:", true), 0u);
    }
}

TEST_F(NetworkDriveTest, AFileOpenElsewhereDoesNotCount) {
    ASSERT_EQ(addConnection("G:", "\\\\VAROSRV\\DATEN"), 0u);
    std::ofstream open(share("andere") / "X.TXT");
    std::ofstream beside(world.hostPath() / "dateneu.txt");
    EXPECT_EQ(cancelConnection("G:", false), 0u);
}

} // namespace
} // namespace varo::platform::network
