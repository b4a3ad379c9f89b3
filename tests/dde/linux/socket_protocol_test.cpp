// The Linux client against the socket protocol byte for byte, and against servers that break
// it: a scripted server in a thread of the test plays the other side.
#include "platform/dde.hpp"

#include "platform/linux/windows_root.hpp"
#include "tests/dde/standin_process.hpp"
#include "tests/support/scoped_environment.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace varo::platform {
namespace {

using namespace std::chrono_literals;

std::filesystem::path socketPath() {
    return linux_host::privateDirectory("run/dde") / "varo";
}

bool readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 5000) == 1;
}

// Reads one request from the connection into received; it is complete when its header's byte
// count has arrived.
void readRequest(int connection, std::string& received) {
    const std::size_t start = received.size();
    char buffer[4096];
    while (readable(connection)) {
        const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return;
        }
        received.append(buffer, static_cast<std::size_t>(got));
        const auto lineEnd = received.find('\n', start);
        if (lineEnd != std::string::npos &&
            received.size() - lineEnd - 1 >=
                std::stoul(received.substr(received.rfind(' ', lineEnd) + 1))) {
            return;
        }
    }
}

void answer(int connection, const std::string& text) {
    ::send(connection, text.data(), text.size(), MSG_NOSIGNAL);
}

// Plays the server's side in a thread: the script gets the listening socket and keeps every
// byte it received.
class ScriptedServer {
  public:
    using Script = std::function<void(int listener, std::string& received)>;

    explicit ScriptedServer(Script script) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = socketPath().string();
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 4) != 0) {
            throw std::runtime_error("cannot listen on " + path);
        }
        thread_ = std::thread([this, script = std::move(script)] { script(listener_, received_); });
    }

    // Accepts one connection, reads one request and sends the given answer (or closes without
    // reading when told to).
    ScriptedServer(std::string reply, bool readFirst = true)
        : ScriptedServer([reply, readFirst](int listener, std::string& received) {
              if (!readable(listener)) {
                  return;
              }
              const int connection = ::accept(listener, nullptr, nullptr);
              if (readFirst) {
                  readRequest(connection, received);
                  answer(connection, reply);
              }
              ::close(connection);
          }) {}

    ~ScriptedServer() {
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(listener_);
        ::unlink(socketPath().c_str());
    }

    // What came in; call after the client's poke has returned.
    std::string received() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return received_;
    }

  private:
    int listener_ = -1;
    std::thread thread_;
    std::string received_;
};

class SocketProtocolTest : public ::testing::Test {
  protected:
    test::ScratchWorld world_;
};

TEST_F(SocketProtocolTest, RequestIsTheHeaderLineAndTheValueBytesExactly) {
    struct Case {
        std::string item;
        std::string value;
        std::string wire;
    };
    const Case cases[] = {
        {"Data", "1234", "POKE Scanner Data 4\n1234"},
        {"Command", "", "POKE Scanner Command 0\n"},
        {"Data", "\xC4\xE9\x80 \n", "POKE Scanner Data 5\n\xC4\xE9\x80 \n"},
    };
    for (const Case& c : cases) {
        ScriptedServer server("ACK\n");
        DdeClient client("Varo", 2000ms);
        EXPECT_TRUE(client.poke("Scanner", c.item, c.value));
        EXPECT_EQ(server.received(), c.wire);
    }
}

TEST_F(SocketProtocolTest, AnswersOtherThanAckAndNack) {
    struct Case {
        std::string answer;
        bool readRequest;
        int errorType;
    };
    const Case cases[] = {
        {"NACK\n", true, ddeerror::notProcessed}, {"OK\n", true, ddeerror::systemError},
        {"ACK", true, ddeerror::serverDied}, // closed before the line ended
        {"", true, ddeerror::serverDied},    // closed without an answer
        {"", false, ddeerror::serverDied},   // closed without reading
    };
    for (const Case& c : cases) {
        ScriptedServer server(c.answer, c.readRequest);
        DdeClient client("Varo", 2000ms);
        const PokeResult result = client.poke("Scanner", "Data", "1234");
        EXPECT_FALSE(result.delivered) << c.answer;
        EXPECT_EQ(result.errorType, c.errorType) << c.answer;
    }
}

// A value far larger than the socket's buffer meets a server that closes without reading: the
// client gets a broken pipe, which must come back as a failed poke, not as a signal.
TEST_F(SocketProtocolTest, ServerThatHangsUpOnALargeValueFailsThePoke) {
    ScriptedServer server("", false);
    DdeClient client("Varo", 2000ms);
    const PokeResult result = client.poke("Scanner", "Data", std::string(4 << 20, 'x'));
    EXPECT_FALSE(result.delivered);
    EXPECT_EQ(result.errorType, ddeerror::serverDied);
}

TEST_F(SocketProtocolTest, ConnectionThatTheServerClosedIsReplacedByTheNextPoke) {
    test::StandInProcess server(world_.hostPath() / "pokes.txt",
                                test::StandInSettings{.service = "Varo", .hangUp = true});
    DdeClient client("Varo", 2000ms);
    EXPECT_TRUE(client.poke("Scanner", "Data", "a"));
    server.waitForRecords(2); // the poke and the end of its conversation
    EXPECT_TRUE(client.poke("Scanner", "Data", "b"));
    EXPECT_EQ(server.waitForRecords(4),
              (std::vector<std::string>{"1 Scanner Data a", "1 end", "2 Scanner Data b", "2 end"}));
}

// The server closes the kept connection right after its answer, while the client's next request
// is already on its way: that request was never read, and it goes once more on a new connection.
// An answer cut off after it began is no such case: that poke fails.
TEST_F(SocketProtocolTest, RequestThatMetTheKeptConnectionClosedGoesOnceMoreOnANewOne) {
    struct Case {
        std::string secondReply; // sent on the kept connection before it closes
        bool delivered;
    };
    for (const Case& c : {Case{"", true}, Case{"AC", false}}) {
        ScriptedServer server([&](int listener, std::string& received) {
            const int kept = ::accept(listener, nullptr, nullptr);
            readRequest(kept, received);
            answer(kept, "ACK\n");
            readable(kept); // the next request has come
            answer(kept, c.secondReply);
            ::close(kept);
            if (readable(listener)) {
                const int fresh = ::accept(listener, nullptr, nullptr);
                readRequest(fresh, received);
                answer(fresh, "ACK\n");
                ::close(fresh);
            }
        });
        DdeClient client("Varo", 2000ms);
        EXPECT_TRUE(client.poke("Scanner", "Data", "a"));
        const PokeResult second = client.poke("Scanner", "Data", "b");
        EXPECT_EQ(second.delivered, c.delivered) << c.secondReply;
        if (!c.delivered) {
            EXPECT_EQ(second.errorType, ddeerror::serverDied);
            client.poke("Scanner", "Data", "c"); // lets the script end
        }
        // What the server read: the first request on the kept connection, then the one on the new
        // connection.
        EXPECT_EQ(server.received(),
                  std::string("POKE Scanner Data 1\na") +
                      (c.delivered ? "POKE Scanner Data 1\nb" : "POKE Scanner Data 1\nc"))
            << c.secondReply;
    }
}

TEST_F(SocketProtocolTest, TopicOrItemThatTheRequestLineCannotCarryIsRefused) {
    DdeClient client("Varo", 2000ms);
    for (const auto& [topic, item] :
         {std::pair{"Scanner", "Da ta"}, {"", "Data"}, {"Scanner", "Data\n"}}) {
        EXPECT_EQ(client.poke(topic, item, "1").errorType, ddeerror::invalidParameter);
    }
}

// A root so deep that the socket's path does not fit a socket address: the stand-in listens and
// the client connects there all the same.
TEST_F(SocketProtocolTest, RootOfTwoHundredCharactersServesThePokes) {
    std::filesystem::path root = world_.hostPath();
    while (root.string().size() < 160) {
        root /= std::string(40, 'r');
    }
    root /= std::string(199 - root.string().size(), 's');
    std::filesystem::create_directories(root);
    ASSERT_EQ(root.string().size(), 200u);
    test::ScopedEnvironment deepRoot("VARO_WINROOT", root.string());
    test::StandInProcess server(world_.hostPath() / "pokes.txt", {.service = "Varo"});
    EXPECT_TRUE(std::filesystem::is_socket(socketPath()));
    DdeClient client("Varo", 2000ms);
    EXPECT_TRUE(client.poke("Scanner", "Data", "1"));
    EXPECT_EQ(server.waitForRecords(1), std::vector<std::string>{"1 Scanner Data 1"});
}

TEST_F(SocketProtocolTest, SocketPathThatOthersCouldHavePlacedIsNotUsed) {
    DdeClient client("Varo", 2000ms);
    { std::ofstream(socketPath()) << "not a socket"; }
    EXPECT_EQ(client.poke("Scanner", "Data", "1").errorType, ddeerror::systemError);
    std::filesystem::remove(socketPath());

    test::StandInProcess server(world_.hostPath() / "pokes.txt", {.service = "Varo"});
    const auto directory = socketPath().parent_path();
    ::chmod(directory.c_str(), 0770);
    EXPECT_EQ(client.poke("Scanner", "Data", "2").errorType, ddeerror::systemError);
    ::chmod(directory.c_str(), 0700);
    EXPECT_TRUE(client.poke("Scanner", "Data", "3"));
}

} // namespace
} // namespace varo::platform
