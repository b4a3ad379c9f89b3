// varo-wvaro-standin: stands in for the suite's main program WVARO when the starter starts it.
// It notes each start as a line in WVARO.RUNS in its current directory (the name it was started
// under and its arguments, as the command line gave them), waits a moment as a program that comes
// up, and then deletes the marker STARTOK$ there, as the main program confirms its start. The
// moment is one second, or the milliseconds in WVARO.DELAY when that file exists.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    {
        std::ofstream runs("WVARO.RUNS", std::ios::binary | std::ios::app);
        runs << (argc > 0 ? argv[0] : "");
        for (int i = 1; i < argc; ++i) {
            runs << ' ' << argv[i];
        }
        runs << '\n';
    }
    long milliseconds = 1000;
    if (std::ifstream delay("WVARO.DELAY"); delay) {
        delay >> milliseconds;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    std::error_code error;
    std::filesystem::remove("STARTOK$", error);
    return error ? 1 : 0;
}
