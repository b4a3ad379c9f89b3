#include "platform/process.hpp"

#include <windows.h>

namespace varo::platform {

bool runCommand(std::string_view commandLine) {
    // CreateProcessA may write into the command line, so it gets a copy of its own.
    std::string line(commandLine);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::string rawCommandLine() {
    return GetCommandLineA();
}

// Windows keeps the command line itself.
void setCommandLineArguments(int, const char* const*) {}

bool topLevelWindowExists(std::string_view caption) {
    return FindWindowA(nullptr, std::string(caption).c_str()) != nullptr;
}

// The real window is found by FindWindowA; nothing needs publishing.
PublishedCaption::PublishedCaption(std::string_view) {}
PublishedCaption::PublishedCaption(PublishedCaption&&) noexcept {}
PublishedCaption& PublishedCaption::operator=(PublishedCaption&&) noexcept {
    return *this;
}
PublishedCaption::~PublishedCaption() = default;

} // namespace varo::platform
