// The DDE client against the stand-in server in another process: the same cases on Linux (the
// socket protocol) and under Wine (DDEML).
#include "platform/dde.hpp"

#include "platform/text.hpp"

#include "tests/dde/standin_process.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace varo::platform {
namespace {

using test::pokesOnly;
using test::StandInProcess;
using test::StandInSettings;
using namespace std::chrono_literals;

// A short reply time-out keeps the time-out cases fast; the servers here answer in
// milliseconds, far within it.
constexpr auto shortReplyTimeout = 1500ms;

class DdeClientTest : public ::testing::Test {
  protected:
    std::filesystem::path recordFile() const { return world_.hostPath() / "pokes.txt"; }
    StandInSettings settings() const { return {.service = service_}; }

    test::ScratchWorld world_;
    const std::string service_ = test::uniqueServiceName();
};

TEST_F(DdeClientTest, PokesReachTheServerInTheirOrderOnOneConversation) {
    StandInProcess server(recordFile(), settings());
    DdeClient client(service_, shortReplyTimeout);
    const std::string umlauts = "\xC4\xD6\xDC\xE4\xF6\xFC\xDF \x80 5\xB0"; // 1252 bytes
    EXPECT_TRUE(client.poke("Scanner", "Data", "1234"));
    EXPECT_TRUE(client.poke("Scanner", "Command", ""));
    EXPECT_TRUE(client.poke("Scanner", "Data", umlauts));
    EXPECT_TRUE(client.poke("Scanner", "Command", "12"));
    EXPECT_EQ(server.waitForRecords(4),
              (std::vector<std::string>{"1 Scanner Data 1234", "1 Scanner Command ",
                                        "1 Scanner Data " + umlauts, "1 Scanner Command 12"}));
}

TEST_F(DdeClientTest, ServiceNameIsMatchedWithoutRegardToCase) {
    StandInProcess server(recordFile(), StandInSettings{.service = upper(service_)});
    DdeClient client(service_, shortReplyTimeout);
    EXPECT_TRUE(client.poke("Scanner", "Data", "1"));
}

TEST_F(DdeClientTest, WithoutServerEveryPokeFailsWithErrorTypeZero) {
    DdeClient client(service_, shortReplyTimeout);
    for (int i = 0; i < 2; ++i) {
        const PokeResult result = client.poke("Scanner", "Data", "1234");
        EXPECT_FALSE(result.delivered);
        EXPECT_EQ(result.errorType, ddeerror::noServer);
    }
}

TEST_F(DdeClientTest, ServerStartedLaterIsReachedByTheNextPoke) {
    DdeClient client(service_, shortReplyTimeout);
    EXPECT_EQ(client.poke("Scanner", "Data", "lost").errorType, ddeerror::noServer);
    StandInProcess server(recordFile(), settings());
    EXPECT_TRUE(client.poke("Scanner", "Data", "found"));
    EXPECT_EQ(server.waitForRecords(1), std::vector<std::string>{"1 Scanner Data found"});
}

TEST_F(DdeClientTest, RefusedPokeFailsAsNotProcessedAndTheConversationGoesOn) {
    StandInProcess server(recordFile(), StandInSettings{.service = service_, .refuse = true});
    DdeClient client(service_, shortReplyTimeout);
    for (const char* value : {"1", "2"}) {
        const PokeResult result = client.poke("Scanner", "Data", value);
        EXPECT_FALSE(result.delivered);
        EXPECT_EQ(result.errorType, ddeerror::notProcessed);
    }
    EXPECT_EQ(server.waitForRecords(2),
              (std::vector<std::string>{"1 Scanner Data 1", "1 Scanner Data 2"}));
}

// The client gives up at its time-out (had it waited, the server's ACK would have delivered the
// poke), and a late answer belongs to the poke that gave up on it, never to the next one.
TEST_F(DdeClientTest, ServerThatAnswersTooLateFailsEachPokeAtTheTimeOut) {
    constexpr auto serverDelay = 800ms;
    StandInProcess slowServer(recordFile(),
                              StandInSettings{.service = service_, .delay = serverDelay});
    DdeClient client(service_, 200ms);
    for (const char* value : {"1", "2"}) {
        const PokeResult result = client.poke("Scanner", "Data", value);
        EXPECT_FALSE(result.delivered);
        EXPECT_EQ(result.errorType, ddeerror::pokeTimeout);
        std::this_thread::sleep_for(serverDelay); // the late answer comes meanwhile
    }
    EXPECT_EQ(pokesOnly(slowServer.waitForRecords(2)),
              (std::vector<std::string>{"Scanner Data 1", "Scanner Data 2"}));
}

// A main program that ends the conversation after each answer: the client learns of it only when
// its next poke meets the ended conversation, and that poke goes once more on a new one.
TEST_F(DdeClientTest, ServerThatEndsTheConversationAfterEachAnswerLosesNoPokeOfABurst) {
    StandInProcess server(recordFile(), StandInSettings{.service = service_, .hangUp = true});
    DdeClient client(service_, shortReplyTimeout);
    std::vector<std::string> sent;
    int failed = 0;
    for (int i = 1; i <= 50; ++i) {
        sent.push_back("Scanner Data " + std::to_string(i));
        failed += client.poke("Scanner", "Data", std::to_string(i)) ? 0 : 1;
    }
    EXPECT_EQ(failed, 0);
    // A poke is recorded before it is answered.
    EXPECT_EQ(pokesOnly(server.records()), sent);
}

TEST_F(DdeClientTest, ServerRestartedBetweenPokesIsReachedOnANewConversation) {
    DdeClient client(service_, shortReplyTimeout);
    {
        StandInProcess first(recordFile(), settings());
        EXPECT_TRUE(client.poke("Scanner", "Data", "before"));
        first.waitForRecords(1);
    }
    StandInProcess second(recordFile(), settings());
    EXPECT_TRUE(client.poke("Scanner", "Data", "after"));
    EXPECT_EQ(second.waitForRecords(1), std::vector<std::string>{"1 Scanner Data after"});
}

TEST_F(DdeClientTest, CrashedServerFailsThePokeAsNoServerUntilAServerIsBack) {
    DdeClient client(service_, shortReplyTimeout);
    StandInProcess crashing(recordFile(), settings());
    EXPECT_TRUE(client.poke("Scanner", "Data", "1"));
    crashing.kill();
    EXPECT_EQ(client.poke("Scanner", "Data", "2").errorType, ddeerror::noServer);
    StandInProcess next(recordFile(), settings());
    EXPECT_TRUE(client.poke("Scanner", "Data", "3"));
    EXPECT_EQ(next.waitForRecords(1), std::vector<std::string>{"1 Scanner Data 3"});
}

} // namespace
} // namespace varo::platform
