// varo-box-answerer: the operator of a Windows program's message boxes when nobody sits at the
// screen (under Wine without a display). It watches for message boxes of any process, writes
// each one as "[caption] text -> OK" (UTF-8) to standard output, as the headless console
// operator of the Linux build does, and presses OK. It ends after the given seconds, or when the
// file named as its second argument exists.
// usage: varo-box-answerer <seconds> [stop file]
#include "platform/text.hpp"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

namespace {

// Message boxes are dialogs whose text is the static control 0xFFFF.
constexpr int messageTextId = 0xFFFF;

std::string textOf(HWND window) {
    char buffer[4096] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

BOOL CALLBACK answerBox(HWND window, LPARAM answered) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    HWND text = GetDlgItem(window, messageTextId);
    if (std::string(className) != "#32770" || text == nullptr || !IsWindowVisible(window)) {
        return TRUE;
    }
    auto& seen = *reinterpret_cast<std::set<HWND>*>(answered);
    if (seen.insert(window).second) {
        const std::string line = "[" + textOf(window) + "] " + textOf(text) + " -> OK";
        std::printf("%s\n", varo::platform::ansiToUtf8(line).c_str());
        std::fflush(stdout);
    }
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: varo-box-answerer <seconds> [stop file]\n");
        return 2;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    std::set<HWND> answered;
    while (std::chrono::steady_clock::now() < end) {
        if (argc > 2 && GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES) {
            break;
        }
        EnumWindows(answerBox, reinterpret_cast<LPARAM>(&answered));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}
