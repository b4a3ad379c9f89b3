#pragma once
// The DDE client: pokes text values into items of a topic at a service (another program on this
// workstation). The programs offer no DDE service of their own.
//
// Windows: DDEML conversations (CF_TEXT). Linux: the service listens on a Unix stream socket at
// $VARO_WINROOT/run/dde/<service in lower case>; per poke the client sends
// "POKE <topic> <item> <n>" LF followed by the n bytes of the value, and reads "ACK" LF or
// "NACK" LF. The admin README describes that protocol for the makers of a Linux service.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace varo::platform {

// Error types of a failed poke. The numbers are DDEML's DMLERR codes on both platforms, except
// that "no server" is 0; on Windows any further DMLERR code that DDEML reports is passed on.
namespace ddeerror {
inline constexpr int noServer = 0;              // no server answered the conversation
inline constexpr int busy = 0x4001;             // the server did not take the connection
inline constexpr int invalidParameter = 0x4006; // topic or item cannot be sent (empty, blank)
inline constexpr int notProcessed = 0x4009;     // the server refused the value (NACK)
inline constexpr int pokeTimeout = 0x400B;      // no answer within the reply time-out
inline constexpr int serverDied = 0x400E;       // the conversation broke during the poke
// Linux: a local failure (no socket, a socket path that is not a socket of this user or lies in
// a directory others may write, a service name too long for a socket address, an answer that is
// neither ACK nor NACK). Windows: DDEML's own system error.
inline constexpr int systemError = 0x400F;
} // namespace ddeerror

// What a failed poke tells about the value.
enum class PokeFailure {
    noServer, // no server answered the conversation: the value did not arrive
    refused,  // the server answered and did not take the value (refused, busy)
    noAnswer, // the value went out, but the server's answer did not come (time-out, the
              // conversation broke while waiting): the server may have taken it
    notSent,  // any other failure before the value went out: it did not arrive
};

struct PokeResult {
    bool delivered = false;
    int errorType = ddeerror::noServer; // meaningful only when not delivered

    static PokeResult success() { return {true, ddeerror::noServer}; }
    static PokeResult failure(int errorType) { return {false, errorType}; }
    explicit operator bool() const { return delivered; }
    // Which kind of failure the error type stands for; meaningful only when not delivered.
    PokeFailure failureKind() const {
        switch (errorType) {
        case ddeerror::noServer:
            return PokeFailure::noServer;
        case ddeerror::notProcessed:
        case ddeerror::busy:
            return PokeFailure::refused;
        case ddeerror::pokeTimeout:
        case ddeerror::serverDied:
            return PokeFailure::noAnswer;
        default:
            return PokeFailure::notSent;
        }
    }
};

class DdeClient {
  public:
    static constexpr std::chrono::milliseconds defaultReplyTimeout{5000};

    // A client for a service. It succeeds whether or not a server runs: every poke finds out
    // anew. Windows: use the client only on the thread that created it (DDEML instances belong
    // to a thread).
    explicit DdeClient(std::string_view service,
                       std::chrono::milliseconds replyTimeout = defaultReplyTimeout);
    ~DdeClient();
    DdeClient(const DdeClient&) = delete;
    DdeClient& operator=(const DdeClient&) = delete;

    // Hands the value, bytes as held (Windows-1252), to the item of the topic. The conversation
    // is kept open between pokes and opened anew when it was closed or broke; a poke never waits
    // longer than the reply time-out for the server's answer. A server may end a conversation
    // after any answer: when a kept conversation turns out to be gone before any answer to this
    // poke came, the value goes once more on a new conversation. There is no other retry: a
    // failed poke is reported once and the value is not kept. Windows: CF_TEXT ends at the first
    // NUL byte.
    PokeResult poke(std::string_view topic, std::string_view item, std::string_view value);

  private:
    struct Conversation; // the platform's connection state
    std::string service_;
    std::chrono::milliseconds replyTimeout_;
    std::unique_ptr<Conversation> conversation_;
};

} // namespace varo::platform
