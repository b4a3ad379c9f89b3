#include "shared/db_serv.hpp"
#include "shared/field_functions.hpp"
#include "tests/shared/table_fixture.hpp"

#include <any>

namespace varo::shared {
namespace {

using platform::DbServer;
using platform::DbValue;

const std::string muellerAnsi = "M\xFCller    ";

class DbServTest : public TableTest {
  protected:
    DbServTest() { aOpenAreas().clear(); }
    ~DbServTest() override { aOpenAreas().clear(); }
};

TEST_F(DbServTest, CharacterAndMemoFieldsReadAndWriteAsWindowsText) {
    DbServ server(path());
    EXPECT_EQ(server.fieldGet("NAME"), DbValue(muellerAnsi));
    EXPECT_EQ(server.fieldGet(1), DbValue(muellerAnsi));
    EXPECT_EQ(server.name(), DbValue(muellerAnsi));
    EXPECT_EQ(server.noIVarGet("NAME"), DbValue(muellerAnsi));
    EXPECT_EQ(server.fieldGet("NOTIZ"), DbValue(std::string("Stra\xDF"
                                                            "e")));
    EXPECT_EQ(server.fieldGet("NUMMER"), DbValue(42.0)); // numbers pass unchanged

    server.name(std::string("J\xFCrgen"));
    server.goTo(2);
    server.noIVarPut("NAME", std::string("\xC4rger"));
    server.fieldPut("NOTIZ", std::string("\xF6"));
    server.fieldPut("NUMMER", 8.0);
    server.commit();

    DbServer stored(path()); // the engine shows the bytes as stored
    EXPECT_EQ(stored.fieldGet("NAME"), DbValue(std::string("J\x81rgen    ")));
    stored.goTo(2);
    EXPECT_EQ(stored.fieldGet("NAME"), DbValue(std::string("\x8Erger     ")));
    EXPECT_EQ(stored.fieldGet("NOTIZ"), DbValue(std::string("\x94")));
    EXPECT_EQ(stored.fieldGet("NUMMER"), DbValue(8.0));
    EXPECT_TRUE(messages().empty());
}

TEST_F(DbServTest, APropertyThatIsNoFieldReadsAsNoValueWithAMessage) {
    DbServ server(path());
    EXPECT_EQ(server.noIVarGet("EMAIL1"), std::nullopt);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"NOIVARGET meldet: Fehlerhafter Feldname (EMAIL1) !"});
    EXPECT_THROW(server.noIVarPut("EMAIL1", std::string("x")), platform::DbError);
}

TEST_F(DbServTest, OpenServersAreListedWithTheirCallersUntilTheyClose) {
    DbServ first(path());
    DbServ second(path());
    ASSERT_EQ(aOpenAreas().size(), 2u);
    EXPECT_EQ(aOpenAreas()[0].alias, "ORTE");
    EXPECT_EQ(aOpenAreas()[1].alias, "ORTE_2");
    EXPECT_EQ(aOpenAreas()[0].callers, "db_serv_test.cpp -  - ");
    const DbServ handedOn(path(), platform::DbShare::shared, platform::DbAccess::readWrite,
                          {SourcePlace{"a", 1, "X\\EINS.PRG"}, SourcePlace{"b", 2, "ZWEI.PRG"},
                           SourcePlace{"c", 3, "DREI.PRG"}});
    EXPECT_EQ(aOpenAreas()[2].callers, "EINS.PRG - ZWEI.PRG - DREI.PRG");

    EXPECT_TRUE(second.close());
    EXPECT_TRUE(first.close());
    ASSERT_EQ(aOpenAreas().size(), 1u);
    EXPECT_EQ(aOpenAreas()[0].alias, "ORTE_3");
    EXPECT_TRUE(messages().empty());
}

TEST_F(DbServTest, AServerWithoutItsEntryIsReportedUnlessAnArgumentIsGivenAndClosesAnyway) {
    DbServ reported(path());
    DbServ quiet(path());
    aOpenAreas().clear();
    reported.rlock();
    EXPECT_TRUE(reported.close());
    EXPECT_FALSE(reported.used());
    EXPECT_EQ(messages(), std::vector<std::string>{"Alias ORTE nicht gefunden !"});
    EXPECT_TRUE(quiet.close(std::any(false)));
    EXPECT_FALSE(quiet.used());
    EXPECT_EQ(messages().size(), 1u);
    DbServer other(path());
    EXPECT_TRUE(other.rlock()); // the lock went with the close
}

TEST_F(DbServTest, SkipBackAtTheBeginStaysAndRepositionNeverPassesTheLast) {
    DbServ server(path());
    server.DbServer::skip(-1);
    ASSERT_TRUE(server.bof());
    EXPECT_FALSE(server.skip(-1));
    EXPECT_EQ(server.recNo(), 1u);
    EXPECT_TRUE(server.skip());
    EXPECT_EQ(server.recNo(), 2u);
    EXPECT_TRUE(server.skip(-1));
    EXPECT_EQ(server.recNo(), 1u);
    server.reposition();
    EXPECT_EQ(server.recNo(), 2u);
    server.goBottom();
    server.reposition();
    EXPECT_EQ(server.recNo(), 3u);
    EXPECT_FALSE(server.eof());
}

TEST_F(DbServTest, TheEnginesNameOfTheTableStaysReachable) {
    DbServ server(path());
    EXPECT_EQ(server.dbfFileName(), path());
}

// --- Timed locks, on a clock that the waits move ----------------------------------------------

struct TimedCase {
    std::optional<double> seconds;
    double waited; // seconds until the final message
};

TEST_F(DbServTest, RecLockRetriesEveryHalfSecondWithAMessageUntilItsTimeOut) {
    const TimedCase cases[] = {{std::nullopt, 5}, {0, 5}, {10, 10}, {1.2, 1.5}, {-1, 0}};
    for (const auto& [seconds, waited] : cases) {
        SCOPED_TRACE(seconds ? std::to_string(*seconds) : "no argument");
        useClock(std::chrono::nanoseconds{0});
        DbServer holder(path());
        ASSERT_TRUE(holder.rlock());
        DbServ server(path());
        const std::size_t before = messages().size();
        startTiming();
        EXPECT_FALSE(server.recLock(seconds));
        EXPECT_EQ(elapsed(), std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::duration<double>(waited)));
        std::vector<std::string> expected(static_cast<std::size_t>(waited / 0.5),
                                          "ORTE_2: Eintrag wird bereits bearbeitet ...");
        expected.push_back("ORTE_2: Eintrag wird bereits bearbeitet - Abgebrochen !");
        const auto shown = messages();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<long>(before), shown.end()),
                  expected);
        EXPECT_EQ(server.recNo(), 1u);
        server.close();
    }
    EXPECT_FALSE(world.readFile("FMSLOG.TXT").find("LOCKING") != std::string::npos);
}

TEST_F(DbServTest, ARecordReleasedDuringTheFirstWaitIsLockedByTheFirstRetry) {
    useClock(std::chrono::nanoseconds{0});
    DbServer holder(path());
    ASSERT_TRUE(holder.rlock());
    DbServ server(path());
    platform::gui::post([&] { holder.unlock(); });
    startTiming();
    EXPECT_TRUE(server.recLock());
    EXPECT_EQ(elapsed(), std::chrono::milliseconds(500));
    EXPECT_EQ(messages(), std::vector<std::string>{"ORTE_2: Eintrag wird bereits bearbeitet ..."});
    EXPECT_EQ(logLines(), std::vector<std::string>{"LOCKING ORTE_2 DATA :"});
    EXPECT_EQ(server.rlockList(), std::vector<std::uint32_t>{1});
}

TEST_F(DbServTest, LocksAndAppendsThatSucceedAtOnceShowNothing) {
    useClock(std::chrono::nanoseconds{0});
    DbServ server(path());
    server.goTo(2);
    startTiming();
    EXPECT_TRUE(server.recLock());
    EXPECT_EQ(server.recNo(), 2u);
    EXPECT_TRUE(server.filLock());
    EXPECT_TRUE(server.addRec());
    EXPECT_EQ(server.recNo(), 4u);
    EXPECT_EQ(elapsed(), std::chrono::nanoseconds{0});
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(logLines(), std::vector<std::string>{"LOCKING ORTE DATA :"}); // recLock's alone
}

// Each reading of the clock moves it a millisecond, so the retries without a pause end.
TEST_F(DbServTest, FilLockRetriesWithoutPauseUntilItsTimeOut) {
    const TimedCase cases[] = {{std::nullopt, 5}, {0, 10}, {3, 3}, {-1, 0}};
    for (const auto& [seconds, waited] : cases) {
        SCOPED_TRACE(seconds ? std::to_string(*seconds) : "no argument");
        useClock(std::chrono::milliseconds{1});
        DbServer holder(path());
        holder.goTo(3);
        ASSERT_TRUE(holder.rlock());
        DbServ server(path());
        const std::size_t before = messages().size();
        startTiming();
        EXPECT_FALSE(server.filLock(seconds));
        EXPECT_GE(elapsed(), std::chrono::duration<double>(waited));
        EXPECT_LT(elapsed(), std::chrono::duration<double>(waited + 0.01));
        ASSERT_EQ(messages().size(), before + 1);
        EXPECT_EQ(messages().back(), "ORTE_2 : Datei ist momentan nicht verf\xFC"
                                     "gbar !");
        server.close();
    }
}

TEST_F(DbServTest, AddRecRetriesAnAppendThatAnotherStationLocksOutUntilItsTimeOut) {
    const TimedCase cases[] = {{std::nullopt, 10}, {0, 10}, {2, 2}, {-1, 0}};
    for (const auto& [seconds, waited] : cases) {
        SCOPED_TRACE(seconds ? std::to_string(*seconds) : "no argument");
        useClock(std::chrono::milliseconds{1});
        platform::File station = platform::File::open(path(), platform::Access::readWrite);
        ASSERT_TRUE(station.tryLockRange(1'000'000'000, 1)); // the header lock of an append
        DbServ server(path());
        const std::size_t before = messages().size();
        errorSystem().networkError = false;
        startTiming();
        EXPECT_FALSE(server.addRec(seconds));
        EXPECT_GE(elapsed(), std::chrono::duration<double>(waited));
        EXPECT_LT(elapsed(), std::chrono::duration<double>(waited + 0.01));
        ASSERT_EQ(messages().size(), before + 1);
        EXPECT_EQ(messages().back(), "Datensatz kann nicht angelegt werden ??");
        // The refusal came back through the error handler's network case.
        EXPECT_TRUE(errorSystem().networkError);
        EXPECT_EQ(server.lastRec(), 3u);
        server.close();
    }
    EXPECT_EQ(world.readFile("ERROR.TXT"), "");
}

TEST_F(DbServTest, AnAppendThatFailsForAnotherReasonIsNoNetworkCase) {
    DbServ server(path(), platform::DbShare::shared, platform::DbAccess::readOnly);
    const std::optional<ErrorInfo> error = recoveryBlock([&] { server.addRec(); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->genCode, gencode::write);
    EXPECT_FALSE(errorSystem().networkError);
    EXPECT_NE(world.readFile("ERROR.TXT").find("WRITE ERROR"), std::string::npos);
    EXPECT_TRUE(messages().empty()); // no "Datensatz kann nicht angelegt werden ??"
}

TEST_F(DbServTest, AnOpenRefusedByAnotherStationsExclusiveUseIsANetworkCase) {
    DbServer exclusive(path(), platform::DbShare::exclusive);
    const std::optional<ErrorInfo> error = recoveryBlock([&] { DbServ server(path()); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->genCode, gencode::open);
    EXPECT_EQ(error->osCode, 32);
    EXPECT_TRUE(errorSystem().networkError);
    EXPECT_TRUE(aOpenAreas().empty());
    EXPECT_EQ(world.readFile("ERROR.TXT"), "");
}

// --- Record-lock pair and field functions -----------------------------------------------------

TEST_F(DbServTest, IsLockedLeavesALockHeldBeforeAndIfLockedReleasesOnlyWhatItTook) {
    useClock(std::chrono::nanoseconds{0});
    DbServ server(path());
    ASSERT_TRUE(server.rlock());
    const bool wasLocked = isLocked(server);
    EXPECT_TRUE(wasLocked);
    EXPECT_TRUE(ifLocked(server, wasLocked));
    EXPECT_EQ(server.rlockList(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(logLines(), std::vector<std::string>{}); // no lock request was sent

    server.goTo(2);
    const bool took = isLocked(server);
    EXPECT_FALSE(took);
    EXPECT_EQ(server.rlockList(), std::vector<std::uint32_t>{2});
    EXPECT_EQ(logLines(), std::vector<std::string>{"LOCKING ORTE DATA :"});
    EXPECT_TRUE(ifLocked(server, took));
    EXPECT_TRUE(server.rlockList().empty());
}

TEST_F(DbServTest, IsLockedWaitsTenSecondsForARecordHeldElsewhere) {
    useClock(std::chrono::nanoseconds{0});
    DbServer holder(path());
    ASSERT_TRUE(holder.rlock());
    DbServ server(path());
    startTiming();
    EXPECT_FALSE(isLocked(server));
    EXPECT_EQ(elapsed(), std::chrono::seconds(10));
    EXPECT_EQ(messages().back(), "ORTE_2: Eintrag wird bereits bearbeitet - Abgebrochen !");
}

TEST_F(DbServTest, NumberedFieldsAreReadByComposedName) {
    DbServ server(path());
    EXPECT_EQ(makro2(server, "NAME", -1), DbValue(std::string()));
    EXPECT_THROW(makro2(server, "NAME", 1), platform::DbError); // no field NAME1

    test::TableSpec divisions;
    divisions.fields = {{"ABT0", 'C', 8}, {"ABT1", 'C', 8}, {"ABT2", 'C', 8}};
    divisions.records = {test::padded("L\x94schzug", 8) + test::padded("Fl\x81gel", 8) +
                         test::padded("\x8Eltere", 8)};
    world.writeFile("ABTEIL.DBF", test::tableBytes(divisions));
    DbServ numbered(path("ABTEIL.DBF"));
    EXPECT_EQ(makro2(numbered, "ABT", 0), DbValue(std::string("L\xF6schzug")));
    EXPECT_EQ(makro2(numbered, "ABT", 1), DbValue(std::string("Fl\xFCgel  ")));
    EXPECT_EQ(makro2(numbered, "ABT", 2), DbValue(std::string("\xC4ltere  ")));

    platform::workareas::clearNamedValues();
    platform::workareas::setNamedValue("ABT7", std::string("Zug 7"));
    EXPECT_EQ(makro1("ABT", 7), DbValue(std::string("Zug 7")));
    EXPECT_EQ(makro1("ABT", -1), DbValue(std::string()));
    EXPECT_THROW(makro1("ABT", 8), platform::DbError);
    platform::workareas::clearNamedValues();
}

TEST(PrNull, ZeroBecomesTheEmptyTextAndEverythingElseStays) {
    EXPECT_EQ(prNull(0.0), DbValue(std::string()));
    EXPECT_EQ(prNull(5.0), DbValue(5.0));
    EXPECT_EQ(prNull(std::string("0")), DbValue(std::string("0")));
    EXPECT_EQ(prNull(false), DbValue(false));
}

} // namespace
} // namespace varo::shared
