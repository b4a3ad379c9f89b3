#include "tests/support/port_pair.hpp"

#include <windows.h>

#include <cstdlib>
#include <sstream>

namespace varo::test {

struct PortPair::Link {};

PortPair::PortPair() {
    const char* names = std::getenv("VARO_TEST_SERIAL_PAIR");
    if (names == nullptr || *names == '\0') {
        reason_ = "no port pair: run the program through tools/wine-serial-run";
        return;
    }
    std::istringstream split(names);
    split >> near_ >> far_;
    if (far_.empty()) {
        reason_ = "VARO_TEST_SERIAL_PAIR must name two ports";
    }
}

PortPair::~PortPair() = default;

bool PortPair::cut() {
    return false;
}

std::string missingPortName() {
    return "COM9";
}

bool exclusiveOpenEnforced() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
}

} // namespace varo::test
