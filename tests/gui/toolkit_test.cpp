/*
 * Exercises the toolkit against the headless backend. Each test builds windows from testModule and
 * acts on them through headless::user or the scripted operator gui.op. It then calls
 * processPendingEvents or exec so that the events reach the handlers overridden in Form and Shell,
 * which record what they saw in public fields. Time comes from a ManualClock installed for each
 * test, so timers fire only when that clock is advanced or the operator waits. Modal loops and
 * boxes consume the actions and answers scripted beforehand.
 */
#include "platform/gui/boxes.hpp"
#include "platform/gui/dialog_window.hpp"
#include "platform/gui/shell_window.hpp"
#include "tests/gui/test_module.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace varo::platform::gui {
namespace {

using namespace std::chrono_literals;
namespace user = headless::user;

// Binds the "form" template's controls to typed objects by resource id. Its overrides only count
// or record events, so that tests can check which handlers ran and in what order. Control 109 is
// left unbound on purpose, and one test relies on that.
class Form : public DialogWindow {
  public:
    explicit Form(Window* owner, bool modal = false) : DialogWindow(owner, "form", modal) {
        line = &bind<FixedText>(100, "ZEILE");
        first = &bind<SingleLineEdit>(101, "ERSTE");
        second = &bind<SingleLineEdit>(102, "ZWEITE");
        tick = &bind<CheckBox>(103, "HAKEN");
        auto& seven = bind<RadioButton>(104, "SIEBEN");
        eight = &bind<RadioButton>(105, "ACHT");
        one = &bind<RadioButton>(106, "EINS");
        // The group is bound under id 104, the same id as its first radio button, and lists only
        // 104 and 105, which are the buttons of the first resource group. Its values "7" and "8"
        // are what value() and setValue() exchange.
        group = &bind<RadioButtonGroup>(
            104, "DATENBITS",
            std::vector<std::pair<RadioButton*, Value>>{{&seven, "7"}, {eight, "8"}});
        icon = &bind<FixedIcon>(110, "BILD");
        ok = &bind<PushButton>(108, "OK");
        // Ending with 1 gives a modal show() its result; the modal test expects exactly this
        // value.
        onButton(108, [this] { endDialog(1); });
    }
    // Counts every request and refuses it while allowClose is false, so that the close-box test
    // can check both outcomes.
    bool queryClose() override {
        ++closeRequests;
        return allowClose;
    }
    void close() override { ++closes; }
    void move(const MoveEvent& event) override { moves.push_back(event.origin); }
    void editChange(Control& edit) override { changes.push_back(edit.id()); }
    void editFocusChange(const FocusChangeEvent& event) override {
        focus.emplace_back(event.control->id(), event.gotFocus);
    }

    FixedText* line;
    SingleLineEdit* first;
    SingleLineEdit* second;
    CheckBox* tick;
    RadioButton* eight;
    RadioButton* one;
    FixedIcon* icon;
    RadioButtonGroup* group;
    PushButton* ok;
    bool allowClose = true;
    int closeRequests = 0;
    int closes = 0;
    std::vector<Point> moves;
    std::vector<int> changes;
    std::vector<std::pair<int, bool>> focus;
};

class Shell : public ShellWindow {
  public:
    bool queryClose() override {
        ++closeRequests;
        return true;
    }
    // The event pointer may be null; a null event is recorded as 0. Item 201 ends the shell, and
    // endWindow(true) goes through queryClose, which the accelerator test counts.
    void menuCommand(const MenuCommandEvent* event, std::optional<Point>) override {
        commands.push_back(event ? event->itemId : 0);
        if (event && event->itemId == 201) {
            endWindow(true);
        }
    }
    // Runs the test's own callback after counting, so that a test can block inside a tick or throw
    // from it.
    void timer() override {
        ++ticks;
        if (onTimer) {
            onTimer();
        }
    }
    void trayIconClicked(const TrayIconEvent& event) override {
        trayClicks.push_back(event.iconId);
    }

    int closeRequests = 0;
    std::vector<int> commands;
    int ticks = 0;
    std::function<void()> onTimer;
    std::vector<int> trayClicks;
};

// The clock scope is declared after the clock. It is therefore constructed after the clock and
// destroyed before it, so the installed clock never outlives its scope.
class ToolkitTest : public ::testing::Test {
  protected:
    test::HeadlessGui gui{testModule()};
    test::ManualClock clock{LocalTime{Date::fromYmd(2010, 1, 17), 8, 0, 0, 0}};
    test::ClockScope clockScope{clock};
};

TEST_F(ToolkitTest, ADialogIsBuiltFromItsResourceInPixelsOfDialogUnits) {
    Form form(nullptr);
    EXPECT_EQ(form.caption(), "Formular");
    EXPECT_EQ(form.line->caption(), "Zeile");
    EXPECT_FALSE(form.isVisible());
    // This matches dialog units of a quarter base width and an eighth base height: 200 × 6 / 4 =
    // 300, and 100 × 13 / 8 = 162.5, shown as 163.
    EXPECT_EQ(form.canvasArea(), (Dimension{300, 163})); // 200 x 100 units of 6 x 13 pixels
    ASSERT_NE(headless::image(*form.icon), nullptr);
    EXPECT_EQ(headless::image(*form.icon)->name, "TESTICON");
    EXPECT_EQ(form.control(109), nullptr); // not bound
    // Binding an id that the template does not contain throws rather than returning a dangling
    // control.
    EXPECT_THROW(form.bind<FixedText>(999, "NICHTDA"), std::out_of_range);
}

TEST_F(ToolkitTest, TheOriginIsTheLowerLeftCornerWithYUpward) {
    Form form(nullptr);
    form.setOrigin({50, 60});
    EXPECT_EQ(form.origin(), (Point{50, 60}));
    const Rect native = form.peer()->bounds();
    // The headless screen is 768 pixels high. With y counted upward from the bottom, the native
    // bottom edge (top + height) lies at 768 − 60.
    EXPECT_EQ(native.top + native.height, 768 - 60);
    form.setSize({400, 300});
    EXPECT_EQ(form.origin(), (Point{50, 60}));
    // Growing the height with a fixed lower-left origin moves the native top edge, so setSize
    // reports a move as well as setOrigin.
    EXPECT_EQ(form.moves.size(), 2u); // both changes moved the top-left corner

    user::moveTo(form, {70, 80});
    processPendingEvents();
    EXPECT_EQ(form.moves.back(), (Point{70, 80}));
    EXPECT_EQ(form.size(), (Dimension{400, 300}));
}

TEST_F(ToolkitTest, AModalDialogRunsTheLoopUntilItEndsWithItsOwnerDisabled) {
    Shell shell;
    Form form(&shell, true);
    bool ownerEnabledMeanwhile = true;
    // The operator runs this action while the modal loop waits, so the owner's state is sampled
    // inside the loop. The click then ends the dialog through the onButton handler with result 1.
    gui.op.then([&] {
        ownerEnabledMeanwhile = shell.isEnabled();
        user::click(*form.ok);
    });
    form.show();
    EXPECT_EQ(form.result(), 1);
    EXPECT_FALSE(form.exists());
    EXPECT_FALSE(ownerEnabledMeanwhile);
    EXPECT_TRUE(shell.isEnabled());
}

TEST_F(ToolkitTest, AModalDialogThatNobodyAnswersFailsInsteadOfHanging) {
    Shell shell;
    Form form(&shell, true);
    // With no scripted action, the modal loop throws instead of blocking. The dialog is still
    // destroyed and its owner enabled again on the way out.
    EXPECT_THROW(form.show(), headless::ScriptedOperator::NothingScripted);
    EXPECT_FALSE(form.exists());
    EXPECT_TRUE(shell.isEnabled());
}

TEST_F(ToolkitTest, TheCloseBoxAsksQueryCloseWhichMayRefuse) {
    Form form(nullptr);
    form.show();
    form.allowClose = false;
    user::closeBox(form);
    processPendingEvents();
    EXPECT_EQ(form.closeRequests, 1);
    EXPECT_EQ(form.closes, 0);
    EXPECT_TRUE(form.exists());

    form.allowClose = true;
    user::closeBox(form);
    processPendingEvents();
    EXPECT_EQ(form.closes, 1);
    EXPECT_FALSE(form.exists());

    Form ended(nullptr);
    ended.endDialog();
    // endDialog closes without asking, so neither queryClose nor close runs.
    EXPECT_EQ(ended.closeRequests + ended.closes, 0); // ending is no close request
}

TEST_F(ToolkitTest, AGreyedCloseItemRefusesCloseBoxAndAltF4) {
    Shell shell;
    // This Shell has no menu or accelerator, so both the close box and Alt+F4 go to the system
    // close path, which a greyed close item blocks before queryClose.
    shell.systemMenu().enableItemByPosition(SystemMenu::closePosition, false);
    user::closeBox(shell);
    user::pressKey(shell, key::f4, modifier::alt);
    processPendingEvents();
    EXPECT_EQ(shell.closeRequests, 0);

    shell.systemMenu().enableItemByPosition(SystemMenu::closePosition, true);
    user::pressKey(shell, key::f4, modifier::alt);
    processPendingEvents();
    EXPECT_EQ(shell.closeRequests, 1);
}

TEST_F(ToolkitTest, MenuItemsAndAcceleratorsGiveMenuCommands) {
    Shell shell;
    // The resource is named "TestMenu", so the lookup ignores case, as this name and the
    // accelerator's both show.
    auto menu = std::make_shared<Menu>("TESTMENU");
    menu->setAccelerator(std::make_shared<Accelerator>("TestMenu"));
    shell.setMenu(menu);
    user::chooseMenuItem(shell, 200);
    processPendingEvents();
    EXPECT_EQ(shell.commands, std::vector<int>{200});

    menu->enableItem(200, false);
    // The headless user refuses to choose a disabled item by throwing, so a greyed item never
    // yields a command.
    EXPECT_THROW(user::chooseMenuItem(shell, 200), std::logic_error);

    // The accelerator wins over the system's Alt+F4; the command then closes the shell.
    user::pressKey(shell, key::f4, modifier::alt);
    processPendingEvents();
    EXPECT_EQ(shell.commands, (std::vector<int>{200, 201}));
    EXPECT_EQ(shell.closeRequests, 1);
    EXPECT_FALSE(shell.exists());
}

TEST_F(ToolkitTest, ExecRunsUntilTheShellWindowHasClosed) {
    // Without a shell window the loop has nothing to wait for and returns immediately.
    exec(); // no shell: returns at once
    Shell shell;
    shell.setMenu(std::make_shared<Menu>("TestMenu"));
    shell.show();
    gui.op.then([&] { user::chooseMenuItem(shell, 201); });
    exec();
    EXPECT_FALSE(shell.exists());
    // Zero pending actions shows that exec ran until the scripted choice was consumed.
    EXPECT_EQ(gui.op.pendingActions(), 0u);
}

TEST_F(ToolkitTest, TimersFireOnTheInstalledClock) {
    Shell shell;
    shell.registerTimer(1.0);
    // Over 3.5 s, a 1 s timer fires at 1, 2 and 3 s, which gives the 3 ticks expected.
    gui.op.thenWait(3500ms);
    gui.op.then([&] { shell.endWindow(); });
    exec();
    EXPECT_EQ(shell.ticks, 3);

    Shell once;
    // The true argument makes the timer fire only once, as the single tick over 3 s shows. Without
    // it, a 0.5 s timer would give 6 ticks.
    once.registerTimer(0.5, true);
    gui.op.thenWait(3000ms);
    gui.op.then([&] { once.endWindow(); });
    exec();
    EXPECT_EQ(once.ticks, 1);
}

TEST_F(ToolkitTest, AHandlerThatRunsTheLoopIsEnteredAgain) {
    Shell shell;
    int depth = 0;
    int deepest = 0;
    shell.onTimer = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        // Only the outer tick waits. The nested ticks at 2 s and 3 s arrive inside this loop at
        // depth 2 and return at once, so depth never reaches 3.
        if (depth == 1) { // wait 2.5 s processing events, as a wait routine does
            const auto end = clock.steady() + 2500ms;
            while (clock.steady() < end) {
                processPendingEvents();
                // The manual clock's sleep moves its steady time forward, which is what lets the
                // loop reach its 2.5 s end.
                clock.sleep(1ms);
            }
        }
        --depth;
    };
    shell.registerTimer(1.0);
    clock.advance(1s);
    processPendingEvents();
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(shell.ticks, 3); // the outer tick and two nested ones
}

TEST_F(ToolkitTest, BoxesArePutToTheOperator) {
    Shell shell;
    shell.setCaption("Hauptfenster");
    // With nothing scripted, an information box is answered with OK.
    EXPECT_EQ(InfoBox(nullptr, "Hinweis", "Text").show(), box::idOk);
    gui.op.answer(box::idNo);
    EXPECT_EQ(TextBox(&shell, "Frage", "Wirklich ?", box::yesNo | box::iconQuestion).show(),
              box::idNo);
    // No answer is scripted for this box, so it gets the default answer, which the test expects to
    // be idYes.
    EXPECT_EQ(TextBox(&shell, "Frage", "Nochmal ?", 36).show(), box::idYes); // default answer
    // The literal is split so that the hex escape ends after two digits. Joined, the following
    // "ff" would be read as more hex digits of the same escape.
    ErrorBox(&shell, "Fehler beim \xd6"
                     "ffnen")
        .show();

    const auto& boxes = gui.op.boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Hinweis");
    EXPECT_EQ(boxes[0].type, box::iconInformation);
    EXPECT_EQ(boxes[0].ownerCaption, "");
    EXPECT_EQ(boxes[1].ownerCaption, "Hauptfenster");
    EXPECT_EQ(boxes[1].answer, box::idNo);
    EXPECT_EQ(boxes[2].answer, box::idYes);
    // An error box takes its caption from its owner's caption rather than from a caption argument.
    EXPECT_EQ(boxes[3].caption, "Hauptfenster");
    EXPECT_EQ(boxes[3].text, "Fehler beim \xd6"
                             "ffnen");
}

TEST_F(ToolkitTest, EventsGoOnWhileABoxIsUpAndItsOwnerIsDisabled) {
    Shell shell;
    std::vector<bool> enabledAtTick;
    shell.onTimer = [&] { enabledAtTick.push_back(shell.isEnabled()); };
    shell.registerTimer(1.0);
    // The answer comes after 2.5 s, so the 1 s timer ticks twice meanwhile, both times while the
    // shell is disabled by the box.
    gui.op.answer(box::idOk, 2500ms);
    EXPECT_EQ(InfoBox(&shell, "Hinweis", "Warten").show(), box::idOk);
    EXPECT_EQ(enabledAtTick, (std::vector<bool>{false, false}));
    EXPECT_TRUE(shell.isEnabled());
}

TEST_F(ToolkitTest, AnErrorInAHandlerReachesTheCallerOfTheLoop) {
    struct Replaced {};
    Shell shell;
    shell.onTimer = [] { throw std::runtime_error("im Handler"); };
    shell.registerTimer(1.0);
    clock.advance(1s);
    // Without a hook, the handler's exception leaves processPendingEvents unchanged.
    EXPECT_THROW(processPendingEvents(), std::runtime_error);

    std::exception_ptr seen;
    Widget* failedIn = nullptr;
    // The hook receives the exception and the widget whose handler failed. Whatever it throws
    // replaces the original exception for the loop's caller.
    setHandlerErrorHook([&](std::exception_ptr error, Widget* self) {
        seen = error;
        failedIn = self;
        throw Replaced{};
    });
    // The clock is advanced again because each advance of 1 s yields exactly one new tick to fail
    // in.
    clock.advance(1s);
    EXPECT_THROW(processPendingEvents(), Replaced);
    EXPECT_TRUE(seen);
    EXPECT_EQ(failedIn, &shell);

    // A click is an event of the button's window: the window's handler failed.
    Form form(nullptr);
    form.onButton(108, [] { throw std::runtime_error("im Knopf"); });
    user::click(*form.ok);
    EXPECT_THROW(processPendingEvents(), Replaced);
    // The hook is reset before the check, so that a failed expectation cannot leave it installed
    // for later code in this test.
    setHandlerErrorHook(nullptr);
    EXPECT_EQ(failedIn, &form);
}

TEST_F(ToolkitTest, EditsReportTextChangesAndFocus) {
    Form form(nullptr);
    user::type(*form.first, "12");
    processPendingEvents();
    // The caret sits after the two typed characters, as an empty selection at position 2.
    EXPECT_EQ(form.first->selection(), (std::pair{2, 2})); // the caret after the typing
    form.second->setCurrentText("xyz");
    form.second->setSelection(1, 2);
    form.second->setCurrentText("xyz"); // the program's change is reported at once
    // Typing is reported when events are processed, while setCurrentText reports at once. Setting
    // the same text twice reports twice, which gives the change list 101, 102, 102.
    EXPECT_EQ(form.changes, (std::vector<int>{101, 102, 102}));
    // As the Windows edit control does: a text set puts the caret at the start, also when the
    // text stays the same.
    EXPECT_EQ(form.second->selection(), (std::pair{0, 0}));

    user::focus(*form.first);
    user::focus(*form.second);
    processPendingEvents();
    // Moving focus reports the loss on the first edit before the gain on the second.
    EXPECT_EQ(form.focus,
              (std::vector<std::pair<int, bool>>{{101, true}, {101, false}, {102, true}}));
    EXPECT_TRUE(form.second->hasFocus());

    form.first->setNumeric(true);
    // Switching to numeric reads the existing text "12" as an integer. Empty text then reads as 0,
    // not as an error.
    EXPECT_EQ(form.first->value(), Value{12LL});
    form.first->setCurrentText("");
    EXPECT_EQ(form.first->value(), Value{0LL});
}

TEST_F(ToolkitTest, ButtonsTakeClicksOnlyWhenEnabled) {
    Form form(nullptr);
    form.show();
    user::click(*form.tick);
    processPendingEvents();
    EXPECT_TRUE(form.tick->checked());
    form.tick->disable();
    user::click(*form.tick);
    processPendingEvents();
    // A click on a disabled button is dropped, so the box stays checked from the first click.
    EXPECT_TRUE(form.tick->checked());

    // Radio buttons: one checked per group; the groups start at controls with the group style.
    form.one->setChecked(true);
    form.group->setValue("7");
    user::click(*form.eight);
    processPendingEvents();
    EXPECT_EQ(form.group->value(), Value{"8"});
    // Clicking 8 unchecks 7 in its own group, while 1 belongs to the group started by 106 and
    // stays checked.
    EXPECT_TRUE(form.one->checked());
}

TEST_F(ToolkitTest, AWindowHeldOnlyByTheToolkitOutlivesItsRunningHandler) {
    std::weak_ptr<Form> watch;
    bool aliveAfterEnd = false;
    {
        auto form = std::make_shared<Form>(nullptr);
        // This makes the toolkit hold a reference while the window is open. Once the block drops
        // the local pointer, the toolkit's reference is the only one left.
        form->keepWhileOpen();
        watch = form;
        form->onButton(108, [raw = form.get(), &aliveAfterEnd, &watch] {
            raw->endDialog();
            processPendingEvents(); // the toolkit lets go of the ended window here
            // The handler still runs on the form after the toolkit let go of it. The form must
            // stay alive until the handler returns, and endDialog did not call close.
            aliveAfterEnd = !watch.expired() && raw->closes == 0;
        });
        form->show();
        user::click(*form->ok);
    }
    // This delivers the click that runs the handler. The next call then releases the last
    // reference.
    processPendingEvents();
    EXPECT_TRUE(aliveAfterEnd);
    processPendingEvents();
    EXPECT_TRUE(watch.expired());
}

TEST_F(ToolkitTest, AChildWindowLivesInItsOwnersCanvasAndEndsWithIt) {
    Shell shell;
    DataWindow child(shell, "Child");
    child.setOrigin({0, 0});
    const Rect native = child.peer()->bounds();
    EXPECT_EQ(native.left, 0);
    // Origin (0, 0) is the canvas's lower-left corner, so the child's native bottom edge equals
    // the canvas height.
    EXPECT_EQ(native.top + native.height, shell.canvasArea().height);
    shell.endWindow();
    EXPECT_FALSE(child.exists());
}

TEST_F(ToolkitTest, TheStatusBarDisplaysShowLockKeysTimeAndMemoryAsOfTheLastRefresh) {
    Shell shell;
    shell.enableStatusBar(true);
    StatusBar& bar = *shell.statusBar();
    using Display = StatusBar::Display;

    const struct {
        KeyboardLocks locks;
        const char* shown;
    } lockCases[] = {{{false, false}, ""},
                     {{true, false}, "NUM"},
                     {{false, true}, "CAPS"},
                     {{true, true}, "NUM CAPS"}};
    for (const auto& lockCase : lockCases) {
        gui.scope.backend().setKeyboardLocks(lockCase.locks);
        // Lock names are joined by a space in the order NUM then CAPS. With no lock set, the text
        // is empty.
        EXPECT_EQ(bar.displayText(Display::keyboardState), lockCase.shown);
    }

    EXPECT_EQ(bar.displayText(Display::time), "08:00:00");
    clock.advance(3661s);
    // The time display reads the installed clock whenever it is asked: 08:00:00 plus 3661 s gives
    // 09:01:01.
    EXPECT_EQ(bar.displayText(Display::time), "09:01:01");

    EXPECT_EQ(bar.displayText(Display::memory), "");
    bar.refreshMemoryDisplay();
    const std::string memory = bar.displayText(Display::memory);
    // The pattern is a number with dots grouping thousands, followed by " KB frei".
    EXPECT_TRUE(std::regex_match(memory, std::regex(R"([1-9][0-9]{0,2}(\.[0-9]{3})* KB frei)")))
        << memory;
    // Only a refresh changes it; a new message does not.
    shell.statusMessage(HyperLabel{"MESSAGE", "", "08:00:00 Hallo", ""}, 2);
    EXPECT_EQ(bar.displayText(Display::memory), memory);
}

TEST_F(ToolkitTest, TheShellKeepsStatusBarAndTrayIcon) {
    Shell shell;
    shell.enableStatusBar(true);
    const int withBar = shell.canvasArea().height;
    shell.statusMessage(HyperLabel{"MESSAGE", "", "08:00:00 Hallo", ""}, 2);
    EXPECT_EQ(shell.statusBar()->message(), "08:00:00 Hallo");
    shell.enableStatusBar(false);
    // Hiding the bar gives its height back to the canvas.
    EXPECT_GT(shell.canvasArea().height, withBar);

    shell.addTrayIcon(Icon("TestIcon"), 9000, "Varo-Serial");
    user::clickTrayIcon(shell, 9000);
    processPendingEvents();
    shell.deleteTrayIcon(9000);
    user::clickTrayIcon(shell, 9000);
    processPendingEvents();
    // After deleteTrayIcon, the second click no longer reaches the handler.
    EXPECT_EQ(shell.trayClicks, std::vector<int>{9000});
    EXPECT_TRUE(shell.trayIcons().empty());
}

// The cases show the rules: under 9 only digits are kept, so "12a3" gives "123". Text beyond the
// picture's length is dropped, so "12345" gives "1234". Under ! letters are upper-cased. A literal
// "-" is inserted, or matched where the text already has it. "x7" under "A9" comes out unchanged.
TEST(Picture, LaysTheTextIntoThePicture) {
    const struct {
        const char* text;
        const char* picture;
        const char* result;
    } cases[] = {
        {"12a3", "9999", "123"},    {"12345", "9999", "1234"},   {"ab1", "!!!", "AB1"},
        {"1234", "99-99", "12-34"}, {"12-34", "99-99", "12-34"}, {"", "9999", ""},
        {"x7", "A9", "x7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transformPicture(c.text, c.picture), c.result) << c.text << " " << c.picture;
    }
}

} // namespace
} // namespace varo::platform::gui
