#pragma once
// MYIPCSERVER: the server side of the scanner conversation as the converter declares it. Nothing
// creates one and the platform layer has no DDE server behind it: the converter registers no
// DDE service and answers no request. It is kept for its console lines only.
#include <string>

namespace varo::serial {

// What a server would be told of a poke.
struct IpcDataEvent {
    std::string topic;
    std::string item;
    std::string value;
};

class MyIpcServer {
  public:
    // DATAUPDATE: writes "IPCData", then the event's topic, item and value, a line each.
    void dataUpdate(const IpcDataEvent& event) const;
    // DATAREQUEST: writes "IPC Request".
    const MyIpcServer& dataRequest() const;

    std::string data; // DATA
};

} // namespace varo::serial
