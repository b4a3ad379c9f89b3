// What the Linux file service keeps that Windows has no word for.
#include "platform/files.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace varo::platform {
namespace {

namespace fs = std::filesystem;

TEST(FilesLinux, AProgramReplacedWithACopyStaysExecutable) {
    test::ScratchWorld world;
    world.writeFile("MASTER.EXE", "new");
    world.writeFile("PROG.EXE", "old");
    fs::permissions(world.hostPath() / "MASTER.EXE", fs::perms(0644));
    fs::permissions(world.hostPath() / "PROG.EXE", fs::perms(0750));
    ASSERT_TRUE(
        replaceWithCopy(world.windowsPath() + "MASTER.EXE", world.windowsPath() + "PROG.EXE"));
    EXPECT_EQ(world.readFile("PROG.EXE"), "new");
    EXPECT_EQ(fs::status(world.hostPath() / "PROG.EXE").permissions(), fs::perms(0750));
}

} // namespace
} // namespace varo::platform
