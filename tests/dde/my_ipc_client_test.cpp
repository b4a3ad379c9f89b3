// The converter's client of the scanner conversation: what it pokes, and the console lines of a
// failure.
#include "serial/my_ipc_client.hpp"

#include "tests/dde/standin_process.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::serial {
namespace {

using namespace std::chrono_literals;

class MyIpcClientTest : public ::testing::Test {
  protected:
    std::filesystem::path recordFile() const { return world_.hostPath() / "pokes.txt"; }

    // Runs a poke and returns its result with what it wrote to the console.
    std::pair<platform::PokeResult, std::string> changeDataSeen(std::string_view item,
                                                                std::string_view value) {
        ::testing::internal::CaptureStdout();
        const platform::PokeResult result = client_.changeData(scanner::topic, item, value);
        return {result, ::testing::internal::GetCapturedStdout()};
    }

    test::ScratchWorld world_;
    const std::string service_ = test::uniqueServiceName();
    MyIpcClient client_{service_, 1500ms};
};

TEST_F(MyIpcClientTest, WithoutServerEachPokeWritesNoServerAndTypeZero) {
    for (int i = 0; i < 2; ++i) {
        const auto [result, console] = changeDataSeen(scanner::dataItem, "1234");
        EXPECT_FALSE(result.delivered);
        EXPECT_EQ(result.errorType, 0);
        EXPECT_EQ(console, "no Server\n0\n");
    }
}

TEST_F(MyIpcClientTest, ForwardingResumesByItselfOnceTheMainProgramRuns) {
    changeDataSeen(scanner::dataItem, "lost");
    test::StandInProcess server(recordFile(), {.service = service_});
    const auto [result, console] = changeDataSeen(scanner::commandItem, "");
    EXPECT_TRUE(result.delivered);
    EXPECT_EQ(console, "");
    EXPECT_EQ(server.waitForRecords(1), std::vector<std::string>{"1 Scanner Command "});
}

TEST_F(MyIpcClientTest, OtherFailuresWriteOnlyTheErrorType) {
    test::StandInProcess server(recordFile(),
                                test::StandInSettings{.service = service_, .refuse = true});
    const auto [result, console] = changeDataSeen(scanner::dataItem, "1234");
    EXPECT_FALSE(result.delivered);
    EXPECT_EQ(console, std::to_string(platform::ddeerror::notProcessed) + "\n");
}

} // namespace
} // namespace varo::serial
