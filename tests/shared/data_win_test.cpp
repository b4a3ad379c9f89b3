#include "platform/gui/headless.hpp"
#include "platform/settings.hpp"
#include "shared/data_win.hpp"
#include "shared/program_windows.hpp"
#include "shared/window_geometry.hpp"
#include "tests/shared/command_shell.hpp"
#include "tests/shared/typing_systems.hpp"
#include "tests/shared/window_test_module.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::shared {
namespace {

namespace user = gui::headless::user;

using Shell = CommandShell;

class Form : public DataWin {
  public:
    explicit Form(gui::Window& owner) : DataWin(owner, "TestDataWin") {
        number = &bind<gui::SingleLineEdit>(100, "NUMMER");
        number->setPicture("9999");
        number->setNumeric(true);
        text = &bind<gui::SingleLineEdit>(101, "TEXT");
        other = &bind<gui::SingleLineEdit>(102, "ANDERES");
    }
    void editChange(gui::Control& edit) override {
        ++changes;
        DataWin::editChange(edit);
    }
    gui::SingleLineEdit* number;
    gui::SingleLineEdit* text;
    gui::SingleLineEdit* other;
    int changes = 0;
};

class DataWinTest : public ::testing::Test {
  protected:
    DataWinTest() {
        programWindows() = {};
        programWindows().settingsSubkey = subkey.name();
        geometryMemory() = {};
        programWindows().oHaupt = &shell;
    }
    ~DataWinTest() override { programWindows() = {}; }

    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    test::HeadlessGui gui{windowTestModule()};
    Shell shell;
    Form form{shell};
};

// Typing on each window system: the reformatting sets the text, which puts the edit control's
// caret at its start, so the caret must be put back where the typing left it.
class DataWinTypingTest : public ::testing::TestWithParam<test::TypingSystemCase> {
  protected:
    DataWinTypingTest() {
        programWindows() = {};
        programWindows().settingsSubkey = subkey.name();
        programWindows().oHaupt = &shell;
    }
    ~DataWinTypingTest() override { programWindows() = {}; }

    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    std::unique_ptr<test::TypingSystem> system = GetParam().install(windowTestModule());
    Shell shell;
    Form form{shell};
};

TEST_P(DataWinTypingTest, TypingIsFormattedWithThePictureAndTheCaretStaysWhereTheTypingLeftIt) {
    system->typeOver(*form.number, "12a3");
    EXPECT_EQ(form.number->currentText(), "123");
    // The typing left the caret after four characters; three remain.
    EXPECT_EQ(form.number->selection(), (std::pair{3, 3}));
    EXPECT_EQ(form.changes, 2); // the typing and the reformatting's own change

    form.changes = 0;
    system->typeOver(*form.number, "45");
    EXPECT_EQ(form.changes, 1); // text that fits the picture is left alone
    EXPECT_EQ(form.number->selection(), (std::pair{2, 2}));
}

INSTANTIATE_TEST_SUITE_P(WindowSystems, DataWinTypingTest,
                         ::testing::ValuesIn(test::typingSystems()),
                         [](const auto& system) { return system.param.name; });

TEST_F(DataWinTest, AnEditThatGetsTheFocusGetsTheCaretAtItsStartUnlessItHoldsZeroOrLess) {
    const struct {
        gui::SingleLineEdit* Form::*edit;
        const char* text;
        std::pair<int, int> selection;
    } cases[] = {
        {&Form::number, "0", {0, 1}}, // numeric 0: the toolkit's selection stays
        {&Form::number, "5", {0, 0}}, // numeric 5: caret at the start
        {&Form::text, "abc", {0, 0}}, // a text
    };
    for (const auto& c : cases) {
        gui::SingleLineEdit& edit = *(form.*c.edit);
        edit.setCurrentText(c.text);
        edit.setSelection(0, 1);
        form.other->setFocus();
        edit.setFocus();
        EXPECT_EQ(edit.selection(), c.selection) << c.text;
        EXPECT_EQ(form.currentControl, &edit);
    }
    EXPECT_EQ(form.currentValue, gui::Value{std::string("abc")});
}

TEST_F(DataWinTest, LeavingAnEditThatFailsItsValidationPutsTheFocusBack) {
    form.text->setValidator([](gui::Control& edit) { return !edit.caption().empty(); });
    form.text->setFocus();
    form.other->setFocus();
    EXPECT_TRUE(form.text->hasFocus());
    EXPECT_EQ(form.currentControl, nullptr);

    form.text->setCurrentText("ok");
    form.other->setFocus();
    EXPECT_TRUE(form.other->hasFocus());
}

TEST_F(DataWinTest, ChildWindowsAreEndedOneOrAllAtOnce) {
    std::vector<std::shared_ptr<Form>> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(std::make_shared<Form>(shell));
        form.addChildWindow(children.back());
    }
    Form stranger(shell);
    EXPECT_FALSE(form.closeChildren(&stranger));
    EXPECT_TRUE(form.closeChildren(children[1].get()));
    EXPECT_FALSE(children[1]->exists());
    EXPECT_FALSE(children[1]->winAktiv);
    EXPECT_EQ(form.childWindows().size(), 3u);

    EXPECT_TRUE(form.closeAllChildren());
    EXPECT_TRUE(form.childWindows().empty());
    for (const auto& child : children) {
        EXPECT_FALSE(child->exists());
    }
}

TEST_F(DataWinTest, ARightClickBecomesTheOwnersContextCommandAtTheScreenPoint) {
    shell.setOrigin({100, 50});
    form.setOrigin({20, 30});
    user::mouseDown(form, gui::MouseEvent{{5, 7}, true, false});
    gui::processPendingEvents();
    ASSERT_EQ(shell.commands.size(), 1u);
    EXPECT_EQ(shell.commands[0].first, 0); // no event
    EXPECT_EQ(shell.commands[0].second, (gui::Point{100 + 20 + 5, 768 - (50 + 30 + 7)}));

    // A window owned by another data window adds its owner's origin; the command reaches the
    // shell through that owner.
    Form inner(static_cast<gui::Window&>(form));
    inner.setOrigin({3, 4});
    user::mouseDown(inner, gui::MouseEvent{{5, 7}, true, false});
    gui::processPendingEvents();
    ASSERT_EQ(shell.commands.size(), 2u);
    EXPECT_EQ(shell.commands[1].second, (gui::Point{100 + 3 + 5 + 20, 768 - (50 + 4 + 7 + 30)}));
}

TEST_F(DataWinTest, ClosingStoresTheOriginAndEndsTheActiveState) {
    form.setOrigin({30, 40});
    form.myName = "Fenster";
    form.endWindow();
    EXPECT_FALSE(form.winAktiv);
    EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "DATAWINFenster-X"), 30u);
    EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "DATAWINFenster-Y"), 40u);
}

} // namespace
} // namespace varo::shared
