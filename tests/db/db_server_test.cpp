/*
 * Checks the table server against PERSON.DBF and against tables built on the spot. It covers field
 * information and typed reads, navigation around deleted records and the phantom record after the
 * last, and writes and appends down to the bytes they leave in the file. It also covers refused
 * opens, corrupt tables and memo files, and seeks on an order. Each test starts from a fresh copy
 * of the fixture's files, so a test may rewrite PERSON.DBF or its memo file before it opens a
 * server. Expected offsets follow the fixture's layout: a 225-byte header (32, plus 32 for each of
 * six fields, plus a terminator) and 40-byte records.
 */
#include "tests/db/db_fixture.hpp"

#include <functional>
#include <utility>

namespace varo::test {
namespace {

using platform::Date;
using platform::DbError;
using platform::DbServer;
using platform::DbShare;
using platform::DbValue;

TEST_F(DbTest, ReadsFieldInformationAndValuesAsStored) {
    DbServer server(path("person")); // ".DBF" added
    ASSERT_EQ(server.fieldCount(), 6);
    // Field positions count from 1, so BETRAG, the third field, is index 3. fieldPos ignores case
    // and answers 0 for an unknown name, and index 7 lies past the six fields.
    EXPECT_EQ(server.fieldInfo(3).name, "BETRAG");
    EXPECT_EQ(server.fieldInfo(3).type, 'N');
    EXPECT_EQ(server.fieldInfo(3).length, 7);
    EXPECT_EQ(server.fieldInfo(3).decimals, 2);
    EXPECT_EQ(server.fieldPos("gebdat"), 4);
    EXPECT_EQ(server.fieldPos("EMAIL1"), 0);
    EXPECT_THROW(server.fieldInfo(7), DbError);

    EXPECT_EQ(server.recNo(), 1u);
    // Character fields come back padded to their width with their bytes as stored, so the OEM byte
    // of ü arrives unconverted.
    EXPECT_EQ(server.fieldGet("NAME"), DbValue(std::string("M\x81ller    ")));
    EXPECT_EQ(server.fieldGet(2), DbValue(42.0));
    EXPECT_EQ(server.fieldGet("BETRAG"), DbValue(12.5));
    EXPECT_EQ(server.fieldGet("GEBDAT"), DbValue(Date::fromYmd(1980, 2, 29)));
    EXPECT_EQ(server.fieldGet("AKTIV"), DbValue(true));
    EXPECT_EQ(server.fieldGet("NOTIZ"), DbValue(std::string("Erste Notiz\r\nmit \x84 Umlaut")));
    server.goTo(3);
    EXPECT_EQ(server.fieldGet("BETRAG"), DbValue(-3.25));
    EXPECT_EQ(server.fieldGet("NOTIZ"), DbValue(std::string("Zweite")));
    server.goTo(4); // blank values
    EXPECT_EQ(server.fieldGet("ALTER"), DbValue(0.0));
    // A blank date reads as a default Date, a blank logical as false, and a blank memo pointer as
    // an empty string.
    EXPECT_EQ(server.fieldGet("GEBDAT"), DbValue(Date{}));
    EXPECT_EQ(server.fieldGet("AKTIV"), DbValue(false));
    EXPECT_EQ(server.fieldGet("NOTIZ"), DbValue(std::string()));
    EXPECT_THROW(server.fieldGet("EMAIL1"), DbError);
}

TEST_F(DbTest, LogicalFieldsAreTrueForTAndYInEitherCase) {
    const std::vector<std::pair<char, bool>> cases = {
        {'T', true},  {'t', true},  {'Y', true},  {'y', true},  {'F', false},
        {'f', false}, {'N', false}, {'n', false}, {'?', false}, {' ', false},
    };
    TableSpec spec;
    spec.fields = {{"AKTIV", 'L', 1}};
    // Each case becomes a one-byte record in order, so record n holds cases[n - 1].
    for (const auto& logical : cases) {
        spec.records.emplace_back(1, logical.first);
    }
    world.writeFile("LOGIK.DBF", tableBytes(spec));
    DbServer server(path("LOGIK.DBF"));
    for (std::uint32_t record = 1; record <= cases.size(); ++record) {
        server.goTo(record);
        EXPECT_EQ(server.fieldGet("AKTIV"), DbValue(cases[record - 1].second))
            << "stored '" << cases[record - 1].first << "'";
    }
}

// Navigation as xBase defines it, with deleted records skipped: record 2 is deleted.
struct Move {
    const char* what;
    // Each step runs on the position the earlier moves left, and the three fields after it give
    // what recNo, bof and eof must then answer.
    std::function<void(DbServer&)> step;
    std::uint32_t recNo;
    bool bof;
    bool eof;
};

TEST_F(DbTest, NavigatesWithBeginAndEndOfFileAndSkipsDeletedRecords) {
    // With four records the phantom record is 5. Skipping or going past the end stands there with
    // eof set, while skipping back before record 1 stays on 1 and sets bof. goTo reaches even the
    // deleted record 2, which skip passes over; goTo(0) lands on the phantom record.
    const std::vector<Move> moves = {
        {"open stands on the first", [](DbServer&) {}, 1, false, false},
        {"skip passes the deleted", [](DbServer& s) { s.skip(); }, 3, false, false},
        {"skip back passes it too", [](DbServer& s) { s.skip(-1); }, 1, false, false},
        {"skip back past the first", [](DbServer& s) { s.skip(-1); }, 1, true, false},
        {"skip two", [](DbServer& s) { s.skip(2); }, 4, false, false},
        {"skip past the last", [](DbServer& s) { s.skip(); }, 5, false, true},
        {"skip at the end stays", [](DbServer& s) { s.skip(); }, 5, false, true},
        {"skip back from the end", [](DbServer& s) { s.skip(-1); }, 4, false, false},
        {"goTo reaches a deleted one", [](DbServer& s) { s.goTo(2); }, 2, false, false},
        {"goTo past the end", [](DbServer& s) { s.goTo(9); }, 5, false, true},
        {"goTo 0", [](DbServer& s) { s.goTo(0); }, 5, false, true},
        {"goBottom", [](DbServer& s) { s.goBottom(); }, 4, false, false},
        {"goTop", [](DbServer& s) { s.goTop(); }, 1, false, false},
        {"skip far back", [](DbServer& s) { s.skip(-10); }, 1, true, false},
        {"skip far ahead", [](DbServer& s) { s.skip(10); }, 5, false, true},
        {"skip 0 at the end", [](DbServer& s) { s.skip(0); }, 5, false, true},
    };
    DbServer server(path());
    for (const auto& move : moves) {
        move.step(server);
        EXPECT_EQ(server.recNo(), move.recNo) << move.what;
        EXPECT_EQ(server.bof(), move.bof) << move.what;
        EXPECT_EQ(server.eof(), move.eof) << move.what;
    }
    server.goTo(2);
    EXPECT_TRUE(server.deleted());
    server.goTo(5);
    EXPECT_FALSE(server.deleted());
    EXPECT_EQ(server.fieldGet("NAME"), DbValue(std::string(10, ' '))); // the phantom record
}

TEST_F(DbTest, TableOfDeletedRecordsOnlyIsBothBeginAndEnd) {
    TableSpec spec = personTable();
    // With every record deleted there is no live record, so goTop and goBottom both land on the
    // phantom record 5 with bof and eof set together. lastRec still counts all four stored
    // records.
    spec.deleted = {true, true, true, true};
    world.writeFile("PERSON.DBF", tableBytes(spec));
    DbServer server(path());
    for (const auto& step :
         std::vector<std::function<void()>>{[&] { server.goTop(); }, [&] { server.goBottom(); }}) {
        step();
        EXPECT_EQ(server.recNo(), 5u);
        EXPECT_TRUE(server.bof());
        EXPECT_TRUE(server.eof());
    }
    EXPECT_EQ(server.lastRec(), 4u);
}

TEST_F(DbTest, WritesValuesThatReadBackAfterReopening) {
    // The clock fixes the date that the commit stamps into the header.
    ManualClock clock({Date::fromYmd(2027, 3, 4), 9, 0, 0, 0});
    ClockScope scope(clock);
    {
        DbServer server(path());
        server.goTo(3);
        server.fieldPut("NAME", std::string("Schmidt-Hinterberger")); // cut to 10
        server.fieldPut("ALTER", 8.0);
        server.fieldPut("BETRAG", 1234.567); // rounded to two decimals
        server.fieldPut("GEBDAT", Date::fromYmd(2026, 12, 17));
        server.fieldPut("AKTIV", true);
        server.fieldPut("NOTIZ", std::string("kurz"));   // fits the old block
        server.goTo(4);                                  // moving writes record 3
        server.fieldPut("NOTIZ", std::string(700, 'x')); // two new blocks
        // 1000 needs four digits in a three-digit field; it is stored as asterisks and reads back
        // as 0, as checked after reopening.
        server.fieldPut("ALTER", 1000.0);                // too wide
        // A value of the wrong type is refused rather than converted: text for a numeric field, a
        // number for a date field.
        EXPECT_THROW(server.fieldPut("ALTER", std::string("1")), DbError);
        EXPECT_THROW(server.fieldPut("GEBDAT", 1.0), DbError);
        // The clock's 2027-03-04 becomes header bytes 127, 3, 4, with the year counted from 1900,
        // just as tableBytes writes 126 for 2026.
        server.commit();
        // The header's last-update date, still open: the commit wrote it, not the close.
        EXPECT_EQ(world.readFile("PERSON.DBF").substr(1, 3), "\x7F\x03\x04");
    }
    const std::string bytes = world.readFile("PERSON.DBF");
    // Record 3 starts after the 225-byte header and two 40-byte records, at byte 305.
    const std::size_t record3 = 32 + 6 * 32 + 1 + 2 * 40;
    // Field by field: the blank deleted flag, the name cut to 10 bytes, ALTER as "  8", BETRAG
    // rounded to 1234.57, the date as YYYYMMDD, T, and the memo pointer still 2, because "kurz"
    // reused the old block.
    EXPECT_EQ(bytes.substr(record3, 40), " Schmidt-Hi  81234.5720261217T         2");
    DbServer server(path());
    server.goTo(3);
    EXPECT_EQ(server.fieldGet("NOTIZ"), DbValue(std::string("kurz")));
    server.goTo(4);
    EXPECT_EQ(server.fieldGet("NOTIZ"), DbValue(std::string(700, 'x')));
    EXPECT_EQ(server.fieldGet("ALTER"), DbValue(0.0)); // "***" reads as 0
    // Offset 11 into record 4 skips the deleted flag and the 10-byte NAME, which lands on the
    // three-byte ALTER field.
    EXPECT_EQ(bytes.substr(32 + 6 * 32 + 1 + 3 * 40 + 11, 3), "***");
}

// A memo that fills its blocks exactly still needs room for its end mark after them: without it
// the memo written next would read as part of this one.
TEST_F(DbTest, MemosOfWholeBlocksEndWhereTheyEndWhenAnotherMemoFollows) {
    // 512 bytes fill one block and 1024 bytes fill two, so each end mark must go into a further
    // block. "danach" then checks that the memo written after them still reads on its own.
    const std::vector<std::string> memos = {std::string(512, 'a'), std::string(1024, 'b'),
                                            "danach"};
    {
        DbServer server(path());
        server.goTo(4); // no memo yet: each one here is written at the end of the memo file
        for (std::size_t i = 0; i < memos.size(); ++i) {
            if (i > 0) {
                server.append();
            }
            server.fieldPut("NOTIZ", memos[i]);
        }
        server.close();
    }
    DbServer server(path());
    for (std::size_t i = 0; i < memos.size(); ++i) {
        server.goTo(static_cast<std::uint32_t>(4 + i));
        EXPECT_EQ(server.fieldGet("NOTIZ"), DbValue(memos[i])) << "record " << 4 + i;
    }
}

TEST_F(DbTest, AppendWritesTheRecordThenTheHeaderWithCountAndDate) {
    ManualClock clock({Date::fromYmd(2026, 12, 17), 9, 0, 0, 0});
    ClockScope scope(clock);
    {
        DbServer server(path());
        // The fixture holds four records, so the append becomes record 5. The server stands on it
        // as a live record with blank fields and holds its lock.
        server.append();
        EXPECT_EQ(server.recNo(), 5u);
        EXPECT_FALSE(server.eof());
        EXPECT_EQ(server.lastRec(), 5u);
        EXPECT_EQ(server.fieldGet("NAME"), DbValue(std::string(10, ' ')));
        EXPECT_EQ(server.rlockList(), std::vector<std::uint32_t>{5});
        server.fieldPut("NAME", std::string("Neu"));
        server.close();
    }
    const std::string bytes = world.readFile("PERSON.DBF");
    // Bytes 1 to 3 hold the clock's date (126, 12, 17 for 2026-12-17), and bytes 4 to 7 hold the
    // record count 5, little-endian.
    EXPECT_EQ(bytes.substr(1, 7), std::string("\x7E\x0C\x11\x05\0\0\0", 7));
    // The end of record 5 is 225 header bytes plus five 40-byte records, which gives 425; a single
    // end-of-file byte follows it.
    const std::size_t end = 32 + 6 * 32 + 1 + 5 * 40;
    ASSERT_EQ(bytes.size(), end + 1);
    // Record 5 begins 40 bytes earlier, with its blank deleted flag and then the padded name.
    EXPECT_EQ(bytes.substr(end - 40, 11), " Neu       ");
    EXPECT_EQ(bytes[end], '\x1A');
}

// Files that lie: each must end in a DbError, never in a read outside the file.
struct BrokenTable {
    const char* what;
    std::function<std::string()> bytes;
    DbError::Kind kind;
};

TEST_F(DbTest, BrokenTablesAreRefusedWithAClearError) {
    // withSpec builds each case from a changed copy of the fixture table, so every case starts
    // from the sound layout.
    const auto withSpec = [](std::function<void(TableSpec&)> change) {
        return [change] {
            TableSpec spec = personTable();
            change(spec);
            return tableBytes(spec);
        };
    };
    const std::string sound = tableBytes(personTable());
    // Against the true record length of 40, an override of 49 disagrees with the fields' sum, and
    // a count of 5 claims one record more than the four stored.
    const std::vector<BrokenTable> cases = {
        {"empty file", [] { return std::string(); }, DbError::Kind::corrupt},
        {"shorter than a header", [&] { return sound.substr(0, 20); }, DbError::Kind::corrupt},
        {"no dBASE III version", withSpec([](TableSpec& s) { s.version = 0x30; }),
         DbError::Kind::corrupt},
        {"header longer than the file",
         withSpec([](TableSpec& s) { s.headerLengthOverride = 60000; }), DbError::Kind::corrupt},
        {"header too short for a field",
         withSpec([](TableSpec& s) { s.headerLengthOverride = 40; }), DbError::Kind::corrupt},
        {"record length not the fields'",
         withSpec([](TableSpec& s) { s.recordLengthOverride = 49; }), DbError::Kind::corrupt},
        {"count beyond the records", withSpec([](TableSpec& s) { s.countOverride = 5; }),
         DbError::Kind::corrupt},
        {"count near 2^32", withSpec([](TableSpec& s) { s.countOverride = 0xFFFFFFFF; }),
         DbError::Kind::corrupt},
        {"truncated in the last record", [&] { return sound.substr(0, sound.size() - 10); },
         DbError::Kind::corrupt},
        {"no end of descriptors", [&] { return sound.substr(0, 32 + 6 * 32); },
         DbError::Kind::corrupt},
        {"unknown field type", withSpec([](TableSpec& s) { s.fields[0].type = 'X'; }),
         DbError::Kind::corrupt},
        {"date field of 9 bytes", withSpec([](TableSpec& s) {
             // Nine date bytes plus a zero-length AKTIV keep the record length at 40, so the date
             // field's width is the only thing wrong.
             s.fields[3].length = 9;
             s.fields[4].length = 0;
         }),
         DbError::Kind::corrupt},
    };
    for (const auto& broken : cases) {
        world.writeFile("PERSON.DBF", broken.bytes());
        try {
            DbServer server(path());
            ADD_FAILURE() << broken.what << ": opened";
        } catch (const DbError& error) {
            EXPECT_EQ(error.kind(), broken.kind) << broken.what << ": " << error.what();
            // Unlike the sharing violation further down, a corrupt table never offers the caller a
            // default.
            EXPECT_FALSE(error.canDefault()) << broken.what;
        }
    }
}

TEST_F(DbTest, MemoPointersThatLieAreAnErrorOnRead) {
    TableSpec spec = personTable();
    // The last 10 bytes of a record are the NOTIZ pointer. Block 99 lies past the three-block memo
    // file, and "2x" is not a number.
    spec.records[0].replace(spec.records[0].size() - 10, 10, rightAligned("99", 10));
    spec.records[2].replace(spec.records[2].size() - 10, 10, rightAligned("2x", 10));
    world.writeFile("PERSON.DBF", tableBytes(spec));
    DbServer server(path());
    try {
        server.fieldGet("NOTIZ");
        ADD_FAILURE() << "read past the memo file";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::corrupt);
        // The error names the memo file rather than the table.
        EXPECT_EQ(error.fileName(), path("PERSON.DBT"));
    }
    server.goTo(3);
    EXPECT_THROW(server.fieldGet("NOTIZ"), DbError);
    EXPECT_EQ(server.fieldGet("NAME"), DbValue(padded("Schmidt", 10))); // the rest reads
}

TEST_F(DbTest, MemoFileWhoseHeaderPointsFarPastItsEndTakesNoNewMemo) {
    std::string memo = memoBytes({"eins"});
    // The first four bytes hold the next free block, little-endian as memoBytes writes it.
    // 0x00FFFFFF blocks of 512 bytes point about 8 GB into the file.
    memo.replace(0, 4, std::string("\xFF\xFF\xFF\x00", 4));
    world.writeFile("PERSON.DBT", memo);
    DbServer server(path());
    try {
        server.fieldPut("NOTIZ", std::string(600, 'n')); // more than the old memo's block
        ADD_FAILURE() << "wrote a memo 8 GB into the file";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::corrupt);
    }
    // The refused allocation leaves the memo file at its old size.
    EXPECT_EQ(world.readFile("PERSON.DBT").size(), memo.size());
    server.fieldPut("NOTIZ", std::string("zwei")); // fits where the old one was
    EXPECT_EQ(server.fieldGet("NOTIZ"), DbValue(std::string("zwei")));
}

TEST_F(DbTest, MissingFilesAndRefusedOpensSayWhy) {
    try {
        DbServer server(path("NOTHERE.DBF"));
        ADD_FAILURE() << "opened a missing table";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::open);
        // A missing table fails as an open error carrying the OS file-not-found code, with no
        // default.
        EXPECT_EQ(error.osCode(), platform::winerror::fileNotFound);
        EXPECT_FALSE(error.canDefault());
    }
    // While the exclusive open lasts, a shared open of the same table is refused.
    DbServer exclusive(path(), DbShare::exclusive);
    try {
        DbServer second(path());
        ADD_FAILURE() << "a shared open beside an exclusive one";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::open);
        EXPECT_EQ(error.osCode(), platform::winerror::sharingViolation);
        EXPECT_TRUE(error.canDefault()); // the network case a caller may let pass
    }
    exclusive.close();
    // With the memo file gone, the table refuses to open, and the error names the missing DBT.
    std::filesystem::remove(world.hostPath() / "PERSON.DBT");
    try {
        DbServer server(path());
        ADD_FAILURE() << "opened without its memo file";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::open);
        EXPECT_EQ(error.fileName(), path("PERSON.DBT"));
    }
}

TEST_F(DbTest, ClosedServerAnswersNotOpen) {
    DbServer server(path());
    EXPECT_TRUE(server.used());
    // close answers true only while the server is open. The second call answers false, and the
    // work area number has dropped to 0.
    EXPECT_TRUE(server.close());
    EXPECT_FALSE(server.used());
    EXPECT_EQ(server.workArea(), 0);
    EXPECT_FALSE(server.close());
    try {
        server.fieldGet(1);
        ADD_FAILURE() << "read from a closed server";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::notOpen);
    }
}

TEST_F(DbTest, ReadOnlyServerRefusesWrites) {
    // Reads work on a read-only server, but both a field write and an append throw.
    DbServer server(path(), DbShare::shared, platform::DbAccess::readOnly);
    EXPECT_EQ(server.fieldGet("ALTER"), DbValue(42.0));
    EXPECT_THROW(server.fieldPut("ALTER", 1.0), DbError);
    EXPECT_THROW(server.append(), DbError);
}

TEST_F(DbTest, SeekFindsTheFirstKeyInOrderAndStandsAtTheEndOtherwise) {
    DbServer server(path());
    // seek needs an order set by setOrder first.
    EXPECT_THROW(server.seek(std::string("M")), DbError); // no order yet
    server.setOrder("NAME");
    // "Sch" matches as a prefix of the key "Schmidt   ", which finds record 3.
    EXPECT_TRUE(server.seek(std::string("Sch")));
    EXPECT_EQ(server.recNo(), 3u);
    EXPECT_TRUE(server.found());
    EXPECT_FALSE(server.seek(std::string("Weg"))); // only in a deleted record
    // A failed seek leaves the server on the phantom record with eof set, and its fields read
    // blank.
    EXPECT_TRUE(server.eof());
    EXPECT_EQ(server.fieldGet("NAME"), DbValue(std::string(10, ' ')));
    // A key longer than the field, with only blanks past its width, still finds Zander.
    EXPECT_TRUE(server.seek(std::string("Zander              ")));
    EXPECT_EQ(server.recNo(), 4u);
    // Keys with a common prefix whose lowest is stored last, twice: the lowest key wins, and of
    // equal keys the first record.
    for (int copy = 0; copy < 2; ++copy) {
        server.append();
        server.fieldPut("NAME", std::string("Schmalz"));
    }
    EXPECT_TRUE(server.seek(std::string("Sch")));
    // "Schmalz" sorts before "Schmidt", so the prefix seek finds the appended records 5 and 6, and
    // of those equal keys it picks record 5.
    EXPECT_EQ(server.recNo(), 5u);
    server.setOrder("ALTER");
    // On a numeric order the key is a number: 7 is record 3's ALTER.
    EXPECT_TRUE(server.seek(7.0));
    EXPECT_EQ(server.recNo(), 3u);
    EXPECT_THROW(server.setOrder("NIX"), DbError);
}

} // namespace
} // namespace varo::test
