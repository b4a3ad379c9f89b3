// Locks between processes: the helper db_lock_peer, beside this test program, plays another
// station on the same table.
#include "platform/process.hpp"
#include "tests/db/db_fixture.hpp"
#include "tests/platform/wait_for_file.hpp"

#include <set>

namespace varo::test {
namespace {

using platform::DbServer;
using platform::DbValue;

TEST_F(DbTest, LocksExcludeAnotherProcess) {
    DbServer holder(path());
    ASSERT_TRUE(holder.rlock(1));
    ASSERT_TRUE(holder.rlock(4));
    ASSERT_TRUE(platform::runCommand("DB_LOCK_PEER probe PERSON.DBF held.txt"));
    // Record 1 and the file are held; record 3, the header and the new record 5 are free.
    EXPECT_EQ(waitForFileContent(world.hostPath() / "held.txt"), "0\n1\n0\n1\n");

    holder.unlock();
    ASSERT_TRUE(holder.flock());
    ASSERT_TRUE(platform::runCommand("DB_LOCK_PEER probe PERSON.DBF locked.txt"));
    // Under the file lock only the header lock is free: the append takes it, but not the new
    // record's lock.
    EXPECT_EQ(waitForFileContent(world.hostPath() / "locked.txt"), "0\n0\n0\n0\n");
    EXPECT_EQ(holder.lastRec(), 5u); // only the first probe's append
}

// Two stations append at the same time: every record is whole and no number is given twice.
TEST_F(DbTest, ConcurrentAppendsOfTwoProcessesLoseNothing) {
    constexpr int perStation = 150;
    const std::string count = std::to_string(perStation);
    ASSERT_TRUE(platform::runCommand("DB_LOCK_PEER append PERSON.DBF A " + count + " a.txt"));
    ASSERT_TRUE(platform::runCommand("DB_LOCK_PEER append PERSON.DBF B " + count + " b.txt"));
    ASSERT_TRUE(waitForFile(world.hostPath() / "a.txt", std::chrono::seconds(60)));
    ASSERT_TRUE(waitForFile(world.hostPath() / "b.txt", std::chrono::seconds(60)));

    const std::size_t recordLength = 40;
    const std::size_t header = 32 + 6 * 32 + 1;
    const std::uint32_t total = 4 + 2 * perStation;
    EXPECT_EQ(world.readFile("PERSON.DBF").size(), header + total * recordLength + 1);
    DbServer table(path());
    ASSERT_EQ(table.lastRec(), total);
    std::set<std::string> names;
    for (std::uint32_t record = 5; record <= total; ++record) {
        table.goTo(record);
        const std::string name = std::get<std::string>(table.fieldGet("NAME"));
        const int number = std::stoi(name.substr(1, 4));
        EXPECT_TRUE(name[0] == 'A' || name[0] == 'B') << record << ": " << name;
        EXPECT_EQ(table.fieldGet("ALTER"), DbValue(static_cast<double>(number))) << name;
        EXPECT_FALSE(table.deleted()) << record;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 2u * perStation);
}

} // namespace
} // namespace varo::test
