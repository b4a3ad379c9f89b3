#pragma once
// The console question of the Linux programs, which another thread can wake: the program's
// window system answers sends and requests to end its loop while someone at the terminal has
// not answered yet.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varo::platform::linux_host {

// consoleAsk, and whenever wakeConsoleAsk() is called meanwhile (from any thread), onWake on
// the asking thread; then it waits on for the answer. An exception of onWake ends the question.
std::optional<std::string> consoleAskWaking(std::string_view question,
                                            const std::function<void()>& onWake);
void wakeConsoleAsk();

} // namespace varo::platform::linux_host
