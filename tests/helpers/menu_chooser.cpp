// For the end-to-end tests under Wine: a user at the screen who chooses a menu command of a
// program's window and answers the message box that follows. It waits for the top-level window
// with the caption and, when a file and a text are given, until that file holds the text (the
// moment the command is to come), and then posts the window the WM_COMMAND that the menu item
// sends. Then it waits for a message box with the box caption and presses the button with the
// id given (6: Yes). It writes what it did, and ends with 1 when the window, the text or the box
// does not come within a minute.
// usage: menu_chooser <window caption> <command id> <box caption> <button id> [file text]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Tries every 10 ms for a minute; true when found() came true.
bool waitFor(const std::function<bool()>& found) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        if (found()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool fileHolds(const char* path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return content.find(text) != std::string::npos;
}

// A message box is a dialog of the class "#32770".
HWND visibleBox(const char* caption) {
    const HWND box = FindWindowA("#32770", caption);
    return box != nullptr && IsWindowVisible(box) ? box : nullptr;
}

int failed(const char* what) {
    std::printf("menu_chooser: %s did not come\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 7) {
        std::fprintf(stderr, "usage: menu_chooser <window caption> <command id> <box caption> "
                             "<button id> [file text]\n");
        return 2;
    }
    const char* caption = argv[1];
    const int command = std::atoi(argv[2]);
    const char* boxCaption = argv[3];
    const int button = std::atoi(argv[4]);
    HWND window = nullptr;
    if (!waitFor([&] { return (window = FindWindowA(nullptr, caption)) != nullptr; })) {
        return failed("the window");
    }
    if (argc == 7 && !waitFor([&] { return fileHolds(argv[5], argv[6]); })) {
        return failed("the text");
    }
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    std::printf("[%s] command %d\n", caption, command);
    std::fflush(stdout);
    HWND box = nullptr;
    if (!waitFor([&] { return (box = visibleBox(boxCaption)) != nullptr; })) {
        return failed("the box");
    }
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
    std::printf("[%s] button %d\n", boxCaption, button);
    return 0;
}
