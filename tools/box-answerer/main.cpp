// varo-box-answerer: the operator of a Windows program's message boxes when nobody sits at the
// screen (under Wine without a display). It watches for message boxes of any process, writes
// each one as "[caption] text -> OK" (UTF-8) to standard output, as the headless console
// operator of the Linux build does, and presses OK. It ends after the given seconds, or when the
// file named as its second argument exists. Given a caption and a button text, it also presses
// that button in any dialog with that caption and writes "[caption] text -> button", the text
// being the dialog's first static text.
// usage: varo-box-answerer <seconds> [stop file [caption button]]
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

struct ButtonToPress {
    std::string caption;
    std::string text;
    std::set<HWND> pressed;
};

BOOL CALLBACK findButton(HWND child, LPARAM found) {
    auto& result = *reinterpret_cast<std::pair<std::string, HWND>*>(found);
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (_stricmp(className, "Button") == 0 && textOf(child) == result.first) {
        result.second = child;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK firstText(HWND child, LPARAM found) {
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (_stricmp(className, "Static") == 0 && !textOf(child).empty()) {
        *reinterpret_cast<std::string*>(found) = textOf(child);
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK pressButton(HWND window, LPARAM request) {
    auto& button = *reinterpret_cast<ButtonToPress*>(request);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770" || !IsWindowVisible(window) ||
        textOf(window) != button.caption || button.pressed.count(window) != 0) {
        return TRUE;
    }
    std::pair<std::string, HWND> found{button.text, nullptr};
    EnumChildWindows(window, findButton, reinterpret_cast<LPARAM>(&found));
    if (found.second == nullptr || !IsWindowEnabled(found.second)) {
        return TRUE;
    }
    std::string text;
    EnumChildWindows(window, firstText, reinterpret_cast<LPARAM>(&text));
    button.pressed.insert(window);
    const std::string line = "[" + button.caption + "] " + text + " -> " + button.text;
    std::printf("%s\n", varo::platform::ansiToUtf8(line).c_str());
    std::fflush(stdout);
    // What a click sends: the dialog hears BN_CLICKED from the button.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(found.second), BN_CLICKED),
                 reinterpret_cast<LPARAM>(found.second));
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: varo-box-answerer <seconds> [stop file [caption button]]\n");
        return 2;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    std::set<HWND> answered;
    ButtonToPress button;
    if (argc > 4) {
        button.caption = argv[3];
        button.text = argv[4];
    }
    while (std::chrono::steady_clock::now() < end) {
        if (argc > 2 && GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES) {
            break;
        }
        EnumWindows(answerBox, reinterpret_cast<LPARAM>(&answered));
        if (!button.caption.empty()) {
            EnumWindows(pressButton, reinterpret_cast<LPARAM>(&button));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}
