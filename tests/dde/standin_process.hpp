#pragma once
// The DDE stand-in server (tools/dde-standin) as a separate process of a test: started, read
// through its record file, stopped or killed. Every wait is bounded.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varo::test {

// A service name of this test program alone ("Varo" and a number): under Wine every program of
// the session sees every DDE service, and test programs run side by side.
std::string uniqueServiceName();

// The pokes among the lines of a record file, as "<topic> <item> <value>": without conversation
// numbers and ends (where a platform opens a new conversation after a failure is its own affair).
std::vector<std::string> pokesOnly(const std::vector<std::string>& records);

struct StandInSettings {
    std::string service;
    bool refuse = false;                // answer NACK
    bool hangUp = false;                // end the conversation after each answer
    std::chrono::milliseconds delay{0}; // wait before each answer
};

class StandInProcess {
  public:
    // Starts the stand-in and returns once its service can be reached; throws when it cannot
    // be started. The record file is replaced.
    explicit StandInProcess(std::filesystem::path recordFile, StandInSettings settings = {});
    ~StandInProcess();
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    void stop(); // ends the server as a user would, and waits for it
    void kill(); // ends it at once, as a crash would

    // The complete lines of the record file: "<conversation> <topic> <item> <value>" and
    // "<conversation> end".
    std::vector<std::string> records() const;
    // Waits until the server recorded at least count lines (at most 10 s); returns them.
    std::vector<std::string> waitForRecords(std::size_t count) const;

  private:
    void start(const StandInSettings& settings); // platform part
    bool running() const;                        // platform part
    void end(bool gently);                       // platform part

    std::filesystem::path recordFile_;
    std::intptr_t process_ = 0; // pid on Linux, process handle on Windows
    unsigned long thread_ = 0;  // Windows: the server's main thread, for WM_QUIT
};

} // namespace varo::test
