#include "platform/gui/headless.hpp"
#include "shared/open_for_writing.hpp"
#include "shared/program_windows.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::shared {
namespace {

class SpeicherTest : public ::testing::Test {
  protected:
    SpeicherTest() { programWindows() = {}; }
    test::ScratchWorld world;
    platform::gui::ResourceModule noResources;
    test::HeadlessGui gui{noResources};
};

TEST_F(SpeicherTest, AMissingFileIsCreatedAndHandedOverOpen) {
    platform::File file = speicher("NEU.TXT");
    ASSERT_TRUE(file.isOpen());
    file.write("abc");
    file.close();
    EXPECT_EQ(world.readFile("NEU.TXT"), "abc");
    EXPECT_TRUE(gui.op.boxes().empty());
}

TEST_F(SpeicherTest, AnExistingFileIsWrittenFromItsStartAndKeepsWhatLiesBeyond) {
    world.writeFile("ALT.TXT", "0123456789");
    platform::File file = speicher("ALT.TXT");
    ASSERT_TRUE(file.isOpen());
    file.write("ab");
    file.close();
    EXPECT_EQ(world.readFile("ALT.TXT"), "ab23456789");
}

TEST_F(SpeicherTest, APathInAMissingDirectoryGivesTheMessageAndNoFile) {
    const platform::File file = speicher("FEHLT\\NEU.TXT");
    EXPECT_FALSE(file.isOpen());
    ASSERT_EQ(gui.op.boxes().size(), 1u);
    EXPECT_EQ(gui.op.boxes()[0].text, "Fehler beim Schreiben der Datei FEHLT\\NEU.TXT !");
}

} // namespace
} // namespace varo::shared
