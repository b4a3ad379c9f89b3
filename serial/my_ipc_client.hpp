#pragma once
// The scanner conversation: how the converter hands every accepted telegram to the main program
// WVARO by a DDE poke, and what it does when no one answers.
#include "platform/dde.hpp"

#include <chrono>
#include <string_view>

namespace varo::serial {

// The names the main program serves. A data record goes to item "Data" as it is; a command to
// item "Command" without its leading "$". The value is the plain text, no line end added.
namespace scanner {
inline constexpr std::string_view service = "Varo";
inline constexpr std::string_view topic = "Scanner";
inline constexpr std::string_view dataItem = "Data";
inline constexpr std::string_view commandItem = "Command";
} // namespace scanner

// MYIPCCLIENT: the DDE client of the scanner conversation. One lives in the shell window for
// the program's life; whether the main program runs when it is made does not matter, each poke
// finds out anew.
class MyIpcClient {
  public:
    explicit MyIpcClient(std::string_view service, std::chrono::milliseconds replyTimeout =
                                                       platform::DdeClient::defaultReplyTimeout);

    // CHANGEDATA: pokes the value into the item of the topic. A failure is reported through
    // clientError and returned, so that the caller can log it; the value is not kept or retried.
    platform::PokeResult changeData(std::string_view topic, std::string_view item,
                                    std::string_view value);

    // CLIENTERROR: writes "no Server" to the console when no server answered (error type 0),
    // then the error type as a line. It shows nothing to the user and writes no log line.
    void clientError(int errorType) const;

  private:
    platform::DdeClient client_;
};

} // namespace varo::serial
