// Two stations on one table: this test program and the helper db_contender, started beside it,
// contend for a record, for the table and for appends, on the real clock.
#include "platform/process.hpp"
#include "platform/text.hpp"
#include "shared/db_serv.hpp"
#include "tests/platform/wait_for_file.hpp"
#include "tests/shared/table_fixture.hpp"

#include <algorithm>
#include <chrono>
#include <set>

namespace varo::shared {
namespace {

using namespace std::chrono_literals;
using platform::DbValue;

class DbContentionTest : public TableTest {
  protected:
    // Starts the other station and waits until it holds what it was asked to hold.
    void startStation(const std::string& arguments) {
        ASSERT_TRUE(platform::runCommand("DB_CONTENDER ORTE.DBF STATION " + arguments));
        ASSERT_TRUE(test::waitForFile(world.hostPath() / "STATION.ready"));
    }
    void awaitStation() { ASSERT_TRUE(test::waitForFile(world.hostPath() / "STATION.done")); }
    static double secondsSince(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

TEST_F(DbContentionTest, ARecordHeldByAnotherStationIsLockedOnceItIsReleased) {
    startStation("hold-record 1 1200");
    DbServ server(path());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(server.recLock());
    const double waited = secondsSince(start);
    EXPECT_GE(waited, 0.5);
    EXPECT_LT(waited, 5);
    // One waiting message before each retry, every half second, and no abort.
    const auto shown = messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](const std::string& text) {
        return text == "ORTE: Eintrag wird bereits bearbeitet ...";
    })) << shown.front();
    EXPECT_LE(shown.size(), static_cast<std::size_t>(waited / 0.5) + 1);
    EXPECT_EQ(logLines(), std::vector<std::string>{"LOCKING " + server.alias() + " DATA :"});
    awaitStation();
}

TEST_F(DbContentionTest, ATableHeldByAnotherStationRefusesLocksAndAppendsUntilItIsReleased) {
    startStation("hold-file 1500");
    DbServ server(path());
    EXPECT_FALSE(server.recLock(-1));
    EXPECT_FALSE(server.filLock(0.2));
    EXPECT_FALSE(server.addRec(0.2));
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "ORTE: Eintrag wird bereits bearbeitet - Abgebrochen !",
                              "ORTE : Datei ist momentan nicht verf\xFC"
                              "gbar !",
                              "Datensatz kann nicht angelegt werden ??",
                          }));
    EXPECT_EQ(server.lastRec(), 3u);
    EXPECT_TRUE(server.filLock());
    server.unlock();
    EXPECT_TRUE(server.addRec());
    EXPECT_EQ(server.recNo(), 4u);
    awaitStation();
}

TEST_F(DbContentionTest, AppendsOfTwoStationsAtOnceLeaveEveryRecordWholeUnderItsOwnNumber) {
    constexpr int perStation = 250;
    startStation("append " + std::to_string(perStation) + " B");
    DbServ server(path());
    world.writeFile("STATION.go", "x");
    for (int n = 1; n <= perStation; ++n) {
        ASSERT_TRUE(server.addRec(5));
        server.fieldPut("NAME", "A" + std::to_string(n));
        server.fieldPut("NUMMER", static_cast<double>(n));
        server.fieldPut("NOTIZ", "A" + std::to_string(n) + " memo");
        server.commit();
        server.unlock();
    }
    awaitStation();

    EXPECT_EQ(server.lastRec(), 3u + 2 * perStation);
    std::set<std::string> names;
    bool interleaved = false;
    std::string previousTag;
    for (std::uint32_t record = 4; record <= server.lastRec(); ++record) {
        server.goTo(record);
        const std::string name =
            platform::trimRight(std::get<std::string>(server.fieldGet("NAME")));
        ASSERT_FALSE(name.empty()) << "record " << record << " was left blank";
        const double number = std::get<double>(server.fieldGet("NUMMER"));
        EXPECT_EQ(name.substr(1), std::to_string(static_cast<int>(number))) << record;
        EXPECT_EQ(server.fieldGet("NOTIZ"), DbValue(name + " memo")) << record;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        interleaved = interleaved || (!previousTag.empty() && previousTag != name.substr(0, 1));
        previousTag = name.substr(0, 1);
    }
    EXPECT_EQ(names.size(), 2u * perStation);
    if (!interleaved) {
        GTEST_LOG_(INFO) << "the two stations happened not to interleave their appends";
    }
}

} // namespace
} // namespace varo::shared
