// varo-wvaro-standin: stands in for the suite's main program WVARO when the starter starts it.
// It notes each start as a line in WVARO.RUNS in its current directory (the name it was started
// under and its arguments, as the command line gave them), waits a moment as a program that comes
// up, and then deletes the marker STARTOK$ there, as the main program confirms its start. The
// moment is one second, or the milliseconds in WVARO.DELAY when that file exists. The moment of
// the confirmation, wall-clock nanoseconds since 1970, goes into WVARO.CONFIRMED, so that a test
// can tell how soon after it the starter ended.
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
    // Noted before the marker goes, so the note is there once the starter can see it gone.
    const auto confirmed = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::ofstream noted("WVARO.CONFIRMED", std::ios::binary);
    noted << confirmed.count() << '\n';
    noted.close();
    std::error_code error;
    std::filesystem::remove("STARTOK$", error);
    return noted && !error ? 0 : 1;
}
