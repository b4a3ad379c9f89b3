#include "tests/dde/standin_process.hpp"

#include <windows.h>

#include <stdexcept>

namespace varo::test {

namespace {

// The build puts the stand-in next to the test program.
std::string standInProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string program = path;
    return program.substr(0, program.find_last_of("\\/") + 1) + "varo-dde-standin.exe";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

void StandInProcess::start(const StandInSettings& settings) {
    std::string commandLine = quoted(standInProgram()) + " --service " + quoted(settings.service) +
                              " --record " + quoted(recordFile_.string());
    if (settings.refuse) {
        commandLine += " --nack";
    }
    if (settings.hangUp) {
        commandLine += " --hang-up";
    }
    if (settings.delay.count() > 0) {
        commandLine += " --delay " + std::to_string(settings.delay.count());
    }
    // What the server prints would mix with the output of the test.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = nul;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &info);
    CloseHandle(nul);
    if (!started) {
        throw std::runtime_error("cannot start the DDE stand-in: " + commandLine);
    }
    CloseHandle(info.hThread);
    process_ = reinterpret_cast<std::intptr_t>(info.hProcess);
    thread_ = info.dwThreadId;
}

bool StandInProcess::running() const {
    return process_ != 0 &&
           WaitForSingleObject(reinterpret_cast<HANDLE>(process_), 0) == WAIT_TIMEOUT;
}

void StandInProcess::end(bool gently) {
    if (process_ == 0) {
        return;
    }
    const auto process = reinterpret_cast<HANDLE>(process_);
    process_ = 0;
    if (!gently || !PostThreadMessageA(thread_, WM_QUIT, 0, 0) ||
        WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
    }
    CloseHandle(process);
}

} // namespace varo::test
