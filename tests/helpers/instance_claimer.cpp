// Started by the single-instance tests, arguments: <result file> <caption> <go file> <done file>,
// files relative to the current directory. Writes "<result file>.ready", waits for the go file,
// claims the caption at once, writes "claimed" or "refused" into the result file, and keeps a
// claim until the done file appears. Each wait ends after 60 s.
#include "platform/process.hpp"
#include "tests/helpers/write_whole.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using varo::test::writeWhole;

void waitFor(const std::string& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (!std::filesystem::exists(file, error) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        return 2;
    }
    const std::string result = argv[1];
    if (!writeWhole(result + ".ready", "")) {
        return 1;
    }
    waitFor(argv[3]);
    const auto claim = varo::platform::InstanceClaim::claim(argv[2]);
    if (!writeWhole(result, claim ? "claimed" : "refused")) {
        return 1;
    }
    if (claim) {
        waitFor(argv[4]);
    }
    return 0;
}
