#include "platform/process.hpp"

#include "tests/platform/command_line_cases.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h> // after windows.h, which it needs

namespace varo::platform {
namespace {

std::vector<std::string> windowsSplit(const std::string& line) {
    const std::wstring wide(line.begin(), line.end()); // the cases are plain ASCII
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(wide.c_str(), &count);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        const std::wstring argument(arguments[i]);
        result.emplace_back(argument.begin(), argument.end());
    }
    LocalFree(arguments);
    return result;
}

TEST(CommandLineWin32, SplitsAsCommandLineToArgvW) {
    for (const auto& [line, arguments] : test::commandLineCases) {
        EXPECT_EQ(windowsSplit(line), arguments) << "Windows: " << line;
        EXPECT_EQ(splitCommandLine(line), windowsSplit(line)) << line;
    }
}

TEST(CommandLineWin32, RawCommandLineIsWindowsOwn) {
    EXPECT_EQ(rawCommandLine(), GetCommandLineA());
}

} // namespace
} // namespace varo::platform
