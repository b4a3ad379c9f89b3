#include "tests/platform/file_faults.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace varo::test {

void changeHeldFile(const std::filesystem::path& file) {
    static int daysBack = 0;
    // An open for the attributes alone is not subject to the holder's sharing.
    const HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    constexpr unsigned long long day = 24ULL * 60 * 60 * 10'000'000; // in 100 ns
    time.QuadPart -= ++daysBack * day;
    const FILETIME written{time.LowPart, time.HighPart};
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &written));
    CloseHandle(handle);
}

unsigned long endedProcessId() {
    wchar_t command[] = L"cmd.exe /c exit 0";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &startup, &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    return GetProcessId(process.hProcess); // its handle stays open, see above
}

unsigned long runningProcessId() {
    return GetCurrentProcessId();
}

} // namespace varo::test
