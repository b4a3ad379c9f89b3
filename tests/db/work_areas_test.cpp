/*
 * Tests the registry of work areas that each DbServer here joins on opening. It covers aliases
 * taken from the file name, area numbers, the current area, and evaluate, which resolves a bare
 * name to a field of the current area or to a named value. A subclass that rewrites character
 * reads shows that evaluate returns the stored field and bypasses the server's overridden
 * fieldGet.
 */
#include "tests/db/db_fixture.hpp"

namespace varo::test {
namespace {

using platform::DbError;
using platform::DbServer;
using platform::DbValue;
namespace workareas = platform::workareas;

TEST_F(DbTest, WorkAreasGiveAliasesNumbersAndTheCurrentArea) {
    TableSpec konstTable;
    konstTable.fields = {{"ABT1", 'C', 5}};
    konstTable.records = {"Wache"};
    world.writeFile("KONST.DBF", tableBytes(konstTable));
    DbServer person(path());
    DbServer again(path());
    DbServer konst(path("konst.dbf"));
    EXPECT_EQ(person.alias(), "PERSON");
    // A second open of the same table gets a numbered alias and the next area number.
    EXPECT_EQ(again.alias(), "PERSON_2");
    EXPECT_EQ(konst.alias(), "KONST");
    EXPECT_EQ(person.workArea() + 1, again.workArea());
    EXPECT_EQ(workareas::current(), &konst); // opening selects
    EXPECT_EQ(workareas::select("person"), &person);
    EXPECT_EQ(workareas::find("Konst"), &konst);
    EXPECT_EQ(workareas::select(konst.workArea()), &konst);

    workareas::setNamedValue("nUserNo", 3.0);
    EXPECT_EQ(workareas::evaluate("ABT1"), DbValue(std::string("Wache")));
    EXPECT_EQ(workareas::evaluate("NUSERNO"), DbValue(3.0));
    // Only KONST is searched here, because it is the current area, and it has no NAME field.
    EXPECT_THROW(workareas::evaluate("NAME"), DbError); // a field of another area
    workareas::select("PERSON");
    EXPECT_EQ(workareas::evaluate("ALTER"), DbValue(42.0));
    workareas::clearNamedValues();
    EXPECT_FALSE(workareas::namedValue("nUserNo"));

    const int freed = person.workArea();
    person.close();
    EXPECT_EQ(workareas::current(), nullptr);
    EXPECT_EQ(workareas::find("PERSON"), nullptr);
    DbServer reopened(path());
    // Closing freed both the area number and the alias, and the next open of the table reuses
    // them.
    EXPECT_EQ(reopened.workArea(), freed);
    EXPECT_EQ(reopened.alias(), "PERSON");
    EXPECT_EQ(workareas::select("NIX"), nullptr);
}

// A server whose reads change character values, as a converting data server does.
class ShoutingServer : public DbServer {
  public:
    using DbServer::DbServer;
    using DbServer::fieldGet;
    // Overrides the by-position read. The by-name read returns the changed value too, as the test
    // below shows.
    DbValue fieldGet(int position) override {
        DbValue value = DbServer::fieldGet(position);
        if (auto* text = std::get_if<std::string>(&value)) {
            *text = "!" + *text;
        }
        return value;
    }
};

TEST_F(DbTest, EvaluatingANameReadsTheWorkAreasFieldAsStored) {
    ShoutingServer server(path());
    EXPECT_EQ(server.fieldGet("NAME"), DbValue(std::string("!M\x81ller    ")));
    EXPECT_EQ(workareas::evaluate("NAME"), DbValue(std::string("M\x81ller    ")));
}

} // namespace
} // namespace varo::test
