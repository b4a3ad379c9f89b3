#include "tests/shared/typing_systems.hpp"

#include "platform/gui/dispatch.hpp"
#include "platform/gui/headless.hpp"
#include "tests/support/headless_gui.hpp"

namespace varo::test {

namespace {

class HeadlessTyping : public TypingSystem {
  public:
    explicit HeadlessTyping(const platform::gui::ResourceModule& module) : gui_(module) {}
    void typeOver(platform::gui::Edit& edit, std::string_view text) override {
        platform::gui::headless::user::type(edit, text);
        platform::gui::processPendingEvents();
    }

  private:
    HeadlessGui gui_;
};

} // namespace

std::vector<TypingSystemCase> typingSystems() {
    std::vector<TypingSystemCase> systems{
        {"Headless", [](const platform::gui::ResourceModule& module) {
             return std::unique_ptr<TypingSystem>(std::make_unique<HeadlessTyping>(module));
         }}};
    for (TypingSystemCase& native : nativeTypingSystems()) {
        systems.push_back(std::move(native));
    }
    return systems;
}

} // namespace varo::test
