#include "serial/my_ipc_client.hpp"

#include "platform/text.hpp"

#include <string>

namespace varo::serial {

MyIpcClient::MyIpcClient(std::string_view service, std::chrono::milliseconds replyTimeout)
    : client_(service, replyTimeout) {}

platform::PokeResult MyIpcClient::changeData(std::string_view topic, std::string_view item,
                                             std::string_view value) {
    const platform::PokeResult result = client_.poke(topic, item, value);
    if (!result) {
        clientError(result.errorType);
    }
    return result;
}

void MyIpcClient::clientError(int errorType) const {
    if (errorType == platform::ddeerror::noServer) {
        platform::consoleLine("no Server");
    }
    platform::consoleLine(std::to_string(errorType));
}

} // namespace varo::serial
