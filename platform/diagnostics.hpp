#pragma once
// Signals for the user and the developer: a tone, and the debugger's output channel. They go
// through the current Signals, so tests can hear the tones and read the debugger lines.
#include <string_view>

namespace varo::platform {

class Signals {
  public:
    virtual ~Signals() = default;
    // Sounds a tone and returns when it has ended.
    virtual void tone(unsigned frequencyHz, unsigned milliseconds) = 0;
    // One line to the debugger output.
    virtual void debugOutput(std::string_view line) = 0;
};

// The system's signals. Linux has no tone generator we may rely on: the terminal bell stands in
// for it when standard error is a terminal, and the debugger lines go to standard error. Windows:
// Beep and OutputDebugString.
Signals& systemSignals();

// The signals in use; the system's unless a test installed others.
Signals& signals();
void setSignals(Signals* signals); // nullptr restores the system's

inline void tone(unsigned frequencyHz, unsigned milliseconds) {
    signals().tone(frequencyHz, milliseconds);
}
inline void debugOutput(std::string_view line) {
    signals().debugOutput(line);
}

} // namespace varo::platform
