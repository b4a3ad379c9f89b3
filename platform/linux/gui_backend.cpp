#include "platform/gui/dispatch.hpp"
#include "platform/gui/headless.hpp"
#include "platform/linux/console.hpp"
#include "platform/text.hpp"

namespace varo::platform::gui {

namespace {

// The terminal of the program. While it waits for an answer, what other threads ask of this
// thread's loop goes on: their sends are handled, and a request to end the loop ends the
// question (LoopEnded).
class ProgramTerminal final : public headless::Terminal {
  public:
    std::optional<std::string> ask(std::string_view question) override {
        return linux_host::consoleAskWaking(question, [] { processPendingEvents(); });
    }
};

// The headless backend at the console: a send or a request to end from another thread wakes the
// terminal's question.
class ConsoleBackend final : public headless::HeadlessBackend {
  public:
    using HeadlessBackend::HeadlessBackend;
    void wake(detail::Inbox&) override { linux_host::wakeConsoleAsk(); }
};

} // namespace

// On Linux the programs run on the headless backend; the console is their operator.
Backend& defaultBackend() {
    static ProgramTerminal terminal;
    static headless::ConsoleOperator console(consoleIsTerminal() ? &terminal : nullptr);
    static ConsoleBackend headless(console);
    return headless;
}

} // namespace varo::platform::gui
