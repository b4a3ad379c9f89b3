#include "platform/gui/dialog_window.hpp"
#include "platform/gui/headless.hpp"
#include "shared/dialog_functions.hpp"
#include "shared/program_windows.hpp"
#include "tests/shared/command_shell.hpp"
#include "tests/shared/window_test_module.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::shared {
namespace {

class Form : public gui::DataWindow {
  public:
    explicit Form(gui::Window& owner) : gui::DataWindow(owner, "TestDataWin") {
        for (int i = 0; i < 3; ++i) {
            edits[i] = &bind<gui::SingleLineEdit>(100 + i, "FELD" + std::to_string(i));
            edits[i]->setValidator([this, i](gui::Control&) {
                ++validations[i];
                return valid[i];
            });
            edits[i]->setStatus(
                gui::HyperLabel{"FELD", "", "Feld " + std::to_string(i) + " fehlt", ""});
        }
    }
    std::array<gui::SingleLineEdit*, 3> edits{};
    std::array<bool, 3> valid{true, true, true};
    std::array<int, 3> validations{};
};

class DialogFunctionsTest : public ::testing::Test {
  protected:
    DialogFunctionsTest() {
        shell.enableStatusBar(true);
        programWindows() = {};
        programWindows().oHaupt = &shell;
    }
    ~DialogFunctionsTest() override { programWindows() = {}; }

    std::vector<std::reference_wrapper<gui::Control>> allEdits() {
        return {*form.edits[0], *form.edits[1], *form.edits[2]};
    }
    const std::vector<unsigned>& beeps() { return gui.scope.backend().beeps(); }

    test::ScratchWorld world;
    test::HeadlessGui gui{windowTestModule()};
    CommandShell shell;
    Form form{shell};
};

TEST_F(DialogFunctionsTest, AllControlsValidAndNoControlsAtAllPassWithoutABeep) {
    EXPECT_TRUE(validateControls(form, allEdits()));
    EXPECT_EQ(form.validations, (std::array<int, 3>{1, 1, 1}));
    EXPECT_TRUE(validateControls(form, {}));
    EXPECT_TRUE(beeps().empty());
    EXPECT_EQ(shell.statusBar()->message(), "");
}

TEST_F(DialogFunctionsTest, TheFirstInvalidControlBeepsShowsItsStatusAndGetsTheFocus) {
    form.valid = {true, false, false};
    form.edits[0]->setFocus();
    EXPECT_FALSE(validateControls(form, allEdits()));
    EXPECT_EQ(form.validations, (std::array<int, 3>{1, 1, 0})); // the third is not validated
    EXPECT_EQ(beeps(), std::vector<unsigned>{1});
    EXPECT_EQ(shell.statusBar()->message(), "Feld 1 fehlt");
    EXPECT_TRUE(form.edits[1]->hasFocus());
}

TEST_F(DialogFunctionsTest, MenuPosIsMeasuredFromTheShellWindowAndTheTopOfTheScreen) {
    gui.scope.backend().setScreenSize({1024, 768});
    shell.setOrigin({30, 200});
    form.edits[2]->setOrigin({10, 40});
    const gui::Point point = menuPos(*form.edits[2]);
    EXPECT_EQ(point.x, 30 + 10 + 100);
    EXPECT_EQ(point.y, 768 - (200 + 40 + form.edits[2]->size().height));
}

} // namespace
} // namespace varo::shared
