// What Windows' own sharing keeps for the file service beyond what both platforms share.
#include "platform/files.hpp"
#include "tests/platform/file_faults.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace varo::platform {
namespace {

// While the update copy runs, it holds its master with read sharing only: no program can open the
// master for writing meanwhile (32), neither to write into it nor to empty it, so the copy is the
// master as it was when the copy began. After the copy the master is free again.
TEST(FilesWin32, NoOneOpensTheMasterForWritingWhileItIsCopied) {
    test::ScratchWorld world;
    const std::string whole(300000, 'n');
    world.writeFile("MASTER.EXE", whole);
    world.writeFile("PROG.EXE", "old");
    const std::string master = world.windowsPath() + "MASTER.EXE";
    const std::function<File()> writers[] = {
        [&] { return File::open(master, Access::write); },
        [&] { return File::open(master, Access::readWrite); },
        [&] { return File::create(master); },
    };
    int attempts = 0;
    int opened = 0;
    std::set<unsigned> refusals;
    {
        const test::ChunkHookScope hook([&](std::uint64_t) {
            for (const auto& open : writers) {
                ++attempts;
                const File writer = open();
                opened += writer.isOpen() ? 1 : 0;
                refusals.insert(lastFileError());
            }
        });
        EXPECT_TRUE(replaceWithCopy(master, world.windowsPath() + "PROG.EXE"));
    }
    EXPECT_GT(attempts, 0);
    EXPECT_EQ(opened, 0) << "a writer got at the master during the copy";
    EXPECT_EQ(refusals, std::set<unsigned>{winerror::sharingViolation});
    EXPECT_TRUE(world.readFile("PROG.EXE") == whole);
    EXPECT_TRUE(File::open(master, Access::write).isOpen());
}

} // namespace
} // namespace varo::platform
