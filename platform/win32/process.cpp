#include "platform/process.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <system_error>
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

void setUpProcess(int argc, const char* const* argv) {
    setCommandLineArguments(argc, argv);
}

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

struct InstanceClaim::Held {
    HANDLE mutex;
    explicit Held(HANDLE handle) : mutex(handle) {}
    ~Held() { CloseHandle(mutex); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

InstanceClaim::InstanceClaim(std::unique_ptr<Held> held) : held_(std::move(held)) {}
InstanceClaim::InstanceClaim(InstanceClaim&&) noexcept = default;
InstanceClaim& InstanceClaim::operator=(InstanceClaim&&) noexcept = default;
InstanceClaim::~InstanceClaim() = default;

// Two programs may both find no window before either has made its own: the mutex, created in
// one step by the first of them, tells the second. Window captions match without regard to
// case, so the mutex is named after the caption in upper case; a backslash would name a
// namespace and is written as a slash.
std::optional<InstanceClaim> InstanceClaim::claim(std::string_view caption) {
    std::string name = upper(caption);
    std::replace(name.begin(), name.end(), '\\', '/');
    name = "Local\\Varo-Window " + name;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    const DWORD created = GetLastError();
    if (mutex == nullptr) {
        throw std::system_error(static_cast<int>(created), std::system_category(),
                                "cannot claim the window caption");
    }
    auto held = std::make_unique<Held>(mutex);
    if (created == ERROR_ALREADY_EXISTS || topLevelWindowExists(caption)) {
        return std::nullopt;
    }
    return InstanceClaim(std::move(held));
}

} // namespace varo::platform
