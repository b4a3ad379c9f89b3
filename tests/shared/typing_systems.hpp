#pragma once
// The window systems that typing tests run on: the headless backend on every platform and, where
// the build has one, the native window system. Each types into an edit as a user does who
// selects all of its text and types over it: one change, and the caret after the typed text.
#include "platform/gui/controls.hpp"
#include "platform/gui/resources.hpp"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace varo::test {

class TypingSystem {
  public:
    virtual ~TypingSystem() = default;
    // Returns when the change events of the typing have been handled.
    virtual void typeOver(platform::gui::Edit& edit, std::string_view text) = 0;
};

struct TypingSystemCase {
    std::string name;
    // Installs the window system with the program's resources for the life of the result.
    std::function<std::unique_ptr<TypingSystem>(const platform::gui::ResourceModule&)> install;
};

inline void PrintTo(const TypingSystemCase& system, std::ostream* out) {
    *out << system.name;
}

// The headless backend, then the native ones.
std::vector<TypingSystemCase> typingSystems();
// The native window systems of this platform (none on Linux).
std::vector<TypingSystemCase> nativeTypingSystems();

} // namespace varo::test
