#include "platform/diagnostics.hpp"

#include <cstdio>
#include <unistd.h>

namespace varo::platform {

namespace {

class LinuxSignals : public Signals {
  public:
    void tone(unsigned, unsigned milliseconds) override {
        if (isatty(STDERR_FILENO)) {
            std::fputc('\a', stderr);
            std::fflush(stderr);
        }
        usleep(milliseconds * 1000u);
    }
    void debugOutput(std::string_view line) override {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
};

} // namespace

Signals& systemSignals() {
    static LinuxSignals system;
    return system;
}

} // namespace varo::platform
