// How long the converter's start-up reads of the settings store take when the store's file holds
// a large subkey: each read takes the file afresh and looks for a value that the subkey lacks,
// so it runs through the whole subkey (the worst case).
// - MissingValue/<values>: one read of a value that is not there (ms per read);
// - StartupReads/<values>: the eleven values that start-up reads, none of them there (ms).
#include "platform/settings.hpp"
#include "tests/support/test_support.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

namespace {

using namespace varo;

// A settings.reg whose subkey VaroSerial holds this many values of other names.
std::string largeStore(long values) {
    std::string text = "[VaroSerial]\n";
    for (long n = 0; n < values; ++n) {
        text += "\"Value" + std::to_string(n) + "\"=" + std::to_string(n) + "\n";
    }
    return text;
}

void MissingValue(benchmark::State& state) {
    const test::ScratchWorld world;
    world.writeFile("settings.reg", largeStore(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::queryRTRegInt("VaroSerial", "Baudrate"));
    }
}
BENCHMARK(MissingValue)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void StartupReads(benchmark::State& state) {
    const test::ScratchWorld world;
    world.writeFile("settings.reg", largeStore(state.range(0)));
    constexpr std::array<std::string_view, 4> texts = {"SerialPort", "Parity", "Databits",
                                                       "Stopbits"};
    constexpr std::array<std::string_view, 7> numbers = {
        "Baudrate",   "Auswerter",         "Timeout", "MsgPopUp",
        "NoMsgPopUp", "NoSerialAutostart", "Zoomed"};
    for (auto _ : state) {
        for (const std::string_view name : texts) {
            benchmark::DoNotOptimize(platform::queryRTRegString("VaroSerial", name));
        }
        for (const std::string_view name : numbers) {
            benchmark::DoNotOptimize(platform::queryRTRegInt("VaroSerial", name));
        }
    }
}
BENCHMARK(StartupReads)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
