#pragma once
// Two serial ports joined back to back, like a null-modem cable: bytes written to one arrive
// at the other. On Linux each pair is a socat pseudo-terminal pair made for the test and linked
// as dosdevices/comN in the current Windows root, so make a ScratchWorld first. Under Wine the
// runner tools/wine-serial-run made one pair for the whole program and names its two ports in
// VARO_TEST_SERIAL_PAIR ("COM5 COM6").
#include <memory>
#include <string>

namespace varo::test {

class PortPair {
  public:
    PortPair();
    ~PortPair();
    PortPair(const PortPair&) = delete;
    PortPair& operator=(const PortPair&) = delete;

    // False, with the reason, when this environment has no pair (a test then skips).
    bool available() const { return reason_.empty(); }
    const std::string& unavailableReason() const { return reason_; }
    // The port names as the programs give them ("Com5", "Com6").
    const std::string& nearName() const { return near_; }
    const std::string& farName() const { return far_; }
    // Cuts the line for good, as when a USB adapter is pulled out: both ports hang up. False
    // where this cannot be done (under Wine).
    bool cut();

  private:
    struct Link;
    std::unique_ptr<Link> link_;
    std::string near_;
    std::string far_;
    std::string reason_;
};

// The name of a port that does not exist (on Linux its dosdevices link leads nowhere).
std::string missingPortName();

// False where a second open of a held port succeeds (Wine does not refuse it).
bool exclusiveOpenEnforced();

} // namespace varo::test
