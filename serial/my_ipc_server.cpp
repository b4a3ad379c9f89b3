#include "serial/my_ipc_server.hpp"

#include "platform/text.hpp"

namespace varo::serial {

void MyIpcServer::dataUpdate(const IpcDataEvent& event) const {
    platform::consoleLine("IPCData");
    platform::consoleLine(event.topic);
    platform::consoleLine(event.item);
    platform::consoleLine(event.value);
}

const MyIpcServer& MyIpcServer::dataRequest() const {
    platform::consoleLine("IPC Request");
    return *this;
}

} // namespace varo::serial
