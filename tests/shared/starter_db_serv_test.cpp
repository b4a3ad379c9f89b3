#include "shared/db_serv.hpp"
#include "shared/starter_db_serv.hpp"
#include "tests/shared/table_fixture.hpp"

#include <any>

namespace varo::shared {
namespace {

using platform::DbServer;
using platform::DbValue;
using StarterDbServTest = TableTest;

TEST_F(StarterDbServTest, TheStartersServerReadsAsStoredIsNotListedAndClosesSilently) {
    const std::size_t listed = aOpenAreas().size();
    StarterDbServ server(path());
    EXPECT_EQ(server.fieldPos("EMAIL1"), 0);
    EXPECT_EQ(server.fieldPos("notiz"), 3);
    EXPECT_EQ(server.fieldGet("NAME"), DbValue(std::string("M\x81ller    ")));
    EXPECT_EQ(aOpenAreas().size(), listed); // not listed
    ASSERT_TRUE(server.rlock());
    EXPECT_TRUE(server.close());
    EXPECT_FALSE(server.used());
    EXPECT_FALSE(server.close(std::any(1))); // the engine's answer for a closed server
    EXPECT_TRUE(messages().empty());
    DbServer other(path());
    EXPECT_TRUE(other.rlock());
}

} // namespace
} // namespace varo::shared
