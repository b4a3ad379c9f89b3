// How fast telegrams go through the converter's receiving path:
// - TelegramStateMachine: characters per second through the state machine alone (items/s);
// - PortToRing: telegrams per second written to one end of a pty pair and taken out of the
//   receive ring at the other, through the port, the watch thread, the notification to the
//   window's thread and the state machine (items/s).
#include "platform/gui/headless.hpp"
#include "serial/serial_mle.hpp"
#include "tests/serial_watch/receiving_window.hpp"
#include "tests/support/port_pair.hpp"
#include "tests/support/test_support.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace varo;
using namespace std::chrono_literals;

class NoReport : public serial::TelegramReport {
  public:
    void message(std::string_view) override {}
    void log(std::string_view) override {}
};

// Distinct telegrams (no duplicates), each ended by CR LF, numbered on from `first`.
std::string telegramStream(long first, int count) {
    std::string stream;
    char text[24];
    for (long n = first; n < first + count; ++n) {
        std::snprintf(text, sizeof text, "FMS%09ld\r\n", n % 1000000000);
        stream += text;
    }
    return stream;
}

void TelegramStateMachine(benchmark::State& state) {
    serial::ReceiveRing ring;
    NoReport report;
    std::int32_t nTimeout = 1000;
    bool lDebug = false;
    serial::TelegramReceiver receiver(ring, report, nTimeout, lDebug);
    const std::string stream = telegramStream(0, 500);
    long characters = 0;
    for (auto _ : state) {
        for (const char c : stream) {
            receiver.process(std::string_view(&c, 1));
        }
        while (!ring.empty()) {
            benchmark::DoNotOptimize(ring.take());
        }
        characters += static_cast<long>(stream.size());
    }
    state.SetItemsProcessed(characters);
}
BENCHMARK(TelegramStateMachine);

class NoOperator : public platform::gui::headless::Operator {
  public:
    platform::gui::headless::BoxAnswer
    answerBox(const platform::gui::headless::BoxRecord&) override {
        return {};
    }
    platform::gui::headless::IdleAnswer idle(const platform::gui::IdleContext&) override {
        return {};
    }
};

// The converter's receiving side on one end of a pty pair, the far end opened for writing.
struct Line {
    test::ScratchWorld world;
    NoOperator user;
    platform::gui::headless::BackendScope backend{user};
    test::PortPair pair;
    serial::ReceiveRing ring;
    NoReport report;
    std::int32_t nTimeout = 1000;
    bool lDebug = false;
    serial::TelegramReceiver receiver{ring, report, nTimeout, lDebug};
    std::unique_ptr<test::ReceivingWindow> window;
    std::unique_ptr<platform::SerialPort> far;

    Line() {
        platform::gui::setResourceModule(&test::receivingModule());
        if (!pair.available()) {
            throw std::runtime_error(pair.unavailableReason());
        }
        window = std::make_unique<test::ReceivingWindow>();
        auto& mle = window->bind<serial::SerialMle>(116, "COMMEDIT", &receiver);
        if (!mle.device().open(pair.nearName()) ||
            !mle.device().enableEvents(platform::comm::evRxChar)) {
            throw std::runtime_error("the receiving port cannot be opened");
        }
        platform::OpenResult opened = platform::openSerialPort(pair.farName());
        if (!opened.port) {
            throw std::runtime_error("the far port cannot be opened");
        }
        far = std::move(opened.port);
        far->setCommTimeouts({platform::comm::maxDword, 0, 0, 0, 0});
    }
    ~Line() {
        window->endWindow();
        window.reset();
        platform::gui::setResourceModule(nullptr);
    }
};

void PortToRing(benchmark::State& state) {
    Line line;
    constexpr int batch = 500; // fits the ring, so nothing is refused
    long next = 0;
    long telegrams = 0;
    for (auto _ : state) {
        const std::string stream = telegramStream(next, batch);
        next += batch;
        std::thread writer([&] {
            for (std::size_t at = 0; at < stream.size();) {
                at += line.far->write(std::string_view(stream).substr(at), 10s).written;
            }
        });
        int received = 0;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        platform::gui::waitServicingSends([&] {
            while (!line.ring.empty()) {
                benchmark::DoNotOptimize(line.ring.take());
                ++received;
            }
            return received >= batch || std::chrono::steady_clock::now() > deadline;
        });
        writer.join();
        if (received < batch) {
            state.SkipWithError("telegrams were lost");
            break;
        }
        telegrams += batch;
    }
    state.SetItemsProcessed(telegrams);
}
BENCHMARK(PortToRing)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
