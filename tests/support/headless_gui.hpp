#pragma once
// The headless window system for a test: a scripted operator, its backend installed, and the
// resource module of the program under test. Windows must end before the object does.
#include "platform/gui/headless.hpp"
#include "platform/gui/resources.hpp"

namespace varo::test {

class HeadlessGui {
  public:
    explicit HeadlessGui(const platform::gui::ResourceModule& module) {
        platform::gui::setResourceModule(&module);
    }
    ~HeadlessGui() { platform::gui::setResourceModule(nullptr); }
    HeadlessGui(const HeadlessGui&) = delete;
    HeadlessGui& operator=(const HeadlessGui&) = delete;

    platform::gui::headless::ScriptedOperator op;
    platform::gui::headless::BackendScope scope{op};
};

} // namespace varo::test
