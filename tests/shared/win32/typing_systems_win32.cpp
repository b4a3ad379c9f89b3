#include "tests/shared/typing_systems.hpp"

#include "platform/gui/dispatch.hpp"

#include <windows.h>

namespace varo::test {

namespace {

// The Win32 edit control itself: the typing is a replacement of the whole selected text, which
// the control reports with one EN_CHANGE, the caret after the new text.
class NativeTyping : public TypingSystem {
  public:
    explicit NativeTyping(const platform::gui::ResourceModule& module) {
        platform::gui::setResourceModule(&module);
    }
    ~NativeTyping() override { platform::gui::setResourceModule(nullptr); }
    NativeTyping(const NativeTyping&) = delete;
    NativeTyping& operator=(const NativeTyping&) = delete;

    void typeOver(platform::gui::Edit& edit, std::string_view text) override {
        const HWND handle = reinterpret_cast<HWND>(edit.peer()->nativeHandle());
        const std::string typed(text);
        SendMessageA(handle, EM_SETSEL, 0, -1);
        SendMessageA(handle, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
        platform::gui::processPendingEvents();
    }
};

} // namespace

std::vector<TypingSystemCase> nativeTypingSystems() {
    return {{"Win32", [](const platform::gui::ResourceModule& module) {
                 return std::unique_ptr<TypingSystem>(std::make_unique<NativeTyping>(module));
             }}};
}

} // namespace varo::test
