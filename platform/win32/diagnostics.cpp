#include "platform/diagnostics.hpp"

#include <string>
#include <windows.h>

namespace varo::platform {

namespace {

class Win32Signals : public Signals {
  public:
    void tone(unsigned frequencyHz, unsigned milliseconds) override {
        Beep(frequencyHz, milliseconds);
    }
    void debugOutput(std::string_view line) override {
        const std::string text(line);
        OutputDebugStringA(text.c_str());
    }
};

} // namespace

Signals& systemSignals() {
    static Win32Signals system;
    return system;
}

} // namespace varo::platform
