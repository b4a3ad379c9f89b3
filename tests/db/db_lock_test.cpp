#include "tests/db/db_fixture.hpp"

namespace varo::test {
namespace {

using platform::DbError;
using platform::DbServer;

TEST_F(DbTest, RecordLocksOfTwoServersExcludeEachOther) {
    DbServer first(path());
    DbServer second(path());
    EXPECT_TRUE(first.rlock());
    EXPECT_FALSE(second.rlock()); // record 1 is held
    EXPECT_TRUE(second.rlock(3));
    EXPECT_FALSE(first.rlock(3));
    EXPECT_TRUE(first.rlock(4));
    EXPECT_EQ(first.rlockList(), (std::vector<std::uint32_t>{1, 4}));
    EXPECT_EQ(second.rlockList(), std::vector<std::uint32_t>{3});

    EXPECT_FALSE(second.flock());            // records of the first are held
    EXPECT_TRUE(second.rlockList().empty()); // the attempt gave up its own record locks
    first.unlock(4);
    EXPECT_EQ(first.rlockList(), std::vector<std::uint32_t>{1});
    first.unlock();
    EXPECT_TRUE(second.flock());
    EXPECT_FALSE(first.rlock());
    EXPECT_FALSE(first.flock());
    EXPECT_TRUE(second.rlock()); // a file lock covers every record
    second.close();              // closing releases
    EXPECT_TRUE(first.flock());
}

// An unlock gives the file lock back at once: the table stays open here, so only the release can
// let another station lock.
TEST_F(DbTest, UnlockReleasesTheFileLockWhileTheTableStaysOpen) {
    DbServer first(path());
    DbServer second(path());
    ASSERT_TRUE(first.flock());
    ASSERT_FALSE(second.rlock(3));
    first.unlock();
    EXPECT_TRUE(second.rlock(3));
    second.unlock();
    EXPECT_TRUE(second.flock());
    EXPECT_FALSE(first.rlock(2)); // the first keeps no part of its old file lock either
}

TEST_F(DbTest, RlockWithoutNumberKeepsOnlyTheCurrentRecord) {
    DbServer server(path());
    server.rlock(3);
    server.rlock(4);
    server.goTo(1);
    EXPECT_TRUE(server.rlock());
    EXPECT_EQ(server.rlockList(), std::vector<std::uint32_t>{1});
}

// Other xBase programs lock record n at the byte 1,000,000,000 + n; a station that holds that byte
// itself, not through this engine, must exclude exactly that record.
TEST_F(DbTest, RecordLockIsTheByteAtOneBillionPlusTheRecordNumber) {
    DbServer server(path());
    platform::File station = platform::File::open(path(), platform::Access::readWrite);
    ASSERT_TRUE(station.tryLockRange(1'000'000'000 + 3, 1));
    EXPECT_FALSE(server.rlock(3));
    EXPECT_TRUE(server.rlock(2));
    EXPECT_TRUE(server.rlock(4));
    EXPECT_FALSE(server.flock()); // the file lock covers every record's byte
    station.unlockRange(1'000'000'000 + 3, 1);
    EXPECT_TRUE(server.rlock(3));
}

// Releasing the current record's lock writes its change first: a station that locks it next
// must not work on the old values.
TEST_F(DbTest, UnlockOfTheCurrentRecordWritesItBeforeReleasing) {
    DbServer first(path());
    DbServer second(path());
    first.goTo(3);
    ASSERT_TRUE(first.rlock());
    first.fieldPut("NAME", std::string("Neu"));
    first.unlock(3);
    second.goTo(3);
    ASSERT_TRUE(second.rlock());
    EXPECT_EQ(second.fieldGet("NAME"), platform::DbValue(padded("Neu", 10)));
}

TEST_F(DbTest, AppendRefusedWhileAnotherStationHoldsTheHeaderLockAllowsADefault) {
    DbServer appender(path());
    platform::File station = platform::File::open(path(), platform::Access::readWrite);
    ASSERT_TRUE(station.tryLockRange(1'000'000'000, 1));
    try {
        appender.append();
        ADD_FAILURE() << "appended under another station's header lock";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::appendLock);
        EXPECT_TRUE(error.canDefault());
    }
    EXPECT_EQ(appender.lastRec(), 4u);
    station.unlockRange(1'000'000'000, 1);
    appender.append();
    EXPECT_EQ(appender.recNo(), 5u);
}

TEST_F(DbTest, AppendsOfTwoServersGetDistinctRecordNumbers) {
    DbServer first(path());
    DbServer second(path());
    first.append();
    second.append(); // reads the count afresh under the header lock
    EXPECT_EQ(first.recNo(), 5u);
    EXPECT_EQ(second.recNo(), 6u);
    first.fieldPut("NAME", std::string("Erster"));
    second.fieldPut("NAME", std::string("Zweiter"));
    first.commit();
    second.commit();
    EXPECT_EQ(first.lastRec(), 6u);
    first.goBottom(); // sees the other server's record
    EXPECT_EQ(first.recNo(), 6u);
    EXPECT_EQ(first.fieldGet("NAME"), platform::DbValue(padded("Zweiter", 10)));
}

TEST_F(DbTest, NewMemoWaitsForAnotherStationsMemoLockAndGivesUp) {
    ManualClock clock({platform::Date::fromYmd(2026, 12, 17), 9, 0, 0, 0},
                      std::chrono::milliseconds(100));
    ClockScope scope(clock);
    DbServer server(path());
    platform::File station = platform::File::open(path("PERSON.DBT"), platform::Access::readWrite);
    ASSERT_TRUE(station.tryLockRange(1'000'000'000, 1));
    const auto before = clock.steady();
    try {
        server.fieldPut("NOTIZ", std::string(600, 'n'));
        ADD_FAILURE() << "allocated memo blocks under another station's lock";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::write);
        EXPECT_EQ(error.osCode(), platform::winerror::lockViolation);
    }
    EXPECT_GE(clock.steady() - before, std::chrono::seconds(2));
    station.unlockRange(1'000'000'000, 1);
    server.fieldPut("NOTIZ", std::string(600, 'n'));
    EXPECT_EQ(server.fieldGet("NOTIZ"), platform::DbValue(std::string(600, 'n')));
}

} // namespace
} // namespace varo::test
