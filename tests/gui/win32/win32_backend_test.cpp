// The Win32 backend: windows built from the resources read back through the Win32 API, and
// native input (messages as the system sends them) reaching the toolkit's handlers.
#include "platform/gui/boxes.hpp"
#include "platform/gui/dialog_window.hpp"
#include "platform/gui/shell_window.hpp"
#include "tests/gui/test_module.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace varo::platform::gui {
namespace {

using namespace std::chrono_literals;

// Reads the peer's native handle as an HWND. The widget must already have a peer.
HWND hwndOf(const Widget& widget) {
    return reinterpret_cast<HWND>(widget.peer()->nativeHandle());
}

std::string windowText(HWND window) {
    // The buffer is zeroed, so a failed read gives an empty string. Texts are cut to 255
    // characters.
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string classOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Takes message 0x44 itself and hands every other message to the base edit. For 0x44 it records
// the thread that handled it, whether the message arrived as a native inter-thread send, and how
// often it came. It returns 42, or throws when fail is set.
class NotifiedEdit : public MultiLineEdit {
  public:
    using MultiLineEdit::MultiLineEdit;
    std::intptr_t dispatch(const Message& message) override {
        if (message.number != 0x44) {
            return MultiLineEdit::dispatch(message);
        }
        handledOn = std::this_thread::get_id();
        sentNatively = InSendMessage() != FALSE;
        ++handled;
        if (fail) {
            throw std::runtime_error("Fehler beim Empfang");
        }
        return 42;
    }
    std::thread::id handledOn;
    bool sentNatively = false;
    int handled = 0;
    bool fail = false;
};

// Binds only the controls these tests touch. Control 111 is bound as a NotifiedEdit, so sends
// aimed at it reach the override above, and OK counts clicks instead of ending the dialog.
class Form : public DialogWindow {
  public:
    explicit Form(Window* owner = nullptr, bool modal = false)
        : DialogWindow(owner, "Form", modal) {
        first = &bind<SingleLineEdit>(101, "ERSTE");
        tick = &bind<CheckBox>(103, "HAKEN");
        log = &bind<NotifiedEdit>(111, "LOG");
        bind<PushButton>(108, "OK");
        onButton(108, [this] { ++okClicks; });
    }
    bool queryClose() override {
        ++closeRequests;
        return allowClose;
    }
    void editChange(Control& edit) override { changes.push_back(edit.id()); }
    void editFocusChange(const FocusChangeEvent& event) override {
        focus.emplace_back(event.control->id(), event.gotFocus);
    }
    void timer() override {
        if (onTimer) {
            onTimer();
        }
    }

    SingleLineEdit* first;
    CheckBox* tick;
    NotifiedEdit* log;
    int okClicks = 0;
    bool allowClose = true;
    int closeRequests = 0;
    std::vector<int> changes;
    std::vector<std::pair<int, bool>> focus;
    std::function<void()> onTimer;
};

class Shell : public ShellWindow {
  public:
    bool queryClose() override {
        ++closeRequests;
        return allowClose;
    }
    // The command is recorded before the throw, so a test sees that the handler was reached even
    // when it fails.
    void menuCommand(const MenuCommandEvent* event, std::optional<Point>) override {
        commands.push_back(event ? event->itemId : 0);
        if (failOnCommand) {
            throw std::runtime_error("Fehler im Menue");
        }
    }
    void timer() override {
        if (onTimer) {
            onTimer();
        }
    }
    void trayIconClicked(const TrayIconEvent& event) override {
        trayClicks.push_back(event.iconId);
    }

    bool allowClose = true;
    int closeRequests = 0;
    bool failOnCommand = false;
    std::vector<int> commands;
    std::function<void()> onTimer;
    std::vector<int> trayClicks;
};

class Win32BackendTest : public ::testing::Test {
  protected:
    // The backend builds its windows from the module installed here. The destructor removes the
    // hook as well, since a hook capturing a test's locals must not outlive that test.
    Win32BackendTest() { setResourceModule(&testModule()); }
    ~Win32BackendTest() override {
        setHandlerErrorHook(nullptr);
        setResourceModule(nullptr);
    }
};

TEST_F(Win32BackendTest, ADialogIsBuiltFromItsTemplateInDialogUnits) {
    Form form;
    HWND dialog = hwndOf(form);
    EXPECT_EQ(windowText(dialog), "Formular");
    EXPECT_EQ(classOf(dialog), "#32770");

    RECT client{};
    GetClientRect(dialog, &client);
    RECT expected{0, 0, 200, 100};
    // MapDialogRect converts units to pixels with the dialog's own font, so the expectation
    // follows whatever font the system used.
    MapDialogRect(dialog, &expected);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);

    // Windows maps a control's position and its size from dialog units separately.
    struct Expected {
        int id;
        const char* windowClass;
        const char* text;
        RECT units; // x, y, width, height
    };
    for (const Expected& item : {Expected{100, "Static", "Zeile", {2, 2, 100, 12}},
                                 Expected{101, "Edit", "", {2, 20, 60, 12}},
                                 Expected{103, "Button", "Haken", {2, 40, 80, 12}},
                                 Expected{108, "Button", "OK", {2, 80, 50, 14}},
                                 Expected{109, "ComboBox", "", {60, 80, 60, 50}}}) {
        SCOPED_TRACE(item.id);
        HWND control = GetDlgItem(dialog, item.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(classOf(control), item.windowClass);
        EXPECT_EQ(windowText(control), item.text);
        RECT place{item.units.left, item.units.top, 0, 0};
        RECT size{0, 0, item.units.right, item.units.bottom};
        MapDialogRect(dialog, &place);
        MapDialogRect(dialog, &size);
        RECT actual{};
        GetWindowRect(control, &actual);
        // Converts the control's screen rectangle into dialog client coordinates. The RECT is
        // passed as its two corner points.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, place.left);
        EXPECT_EQ(actual.top, place.top);
        EXPECT_EQ(actual.right - actual.left, size.right);
        if (item.id != 109) { // a drop-down list is as high as its edit field
            EXPECT_EQ(actual.bottom - actual.top, size.bottom);
        }
    }
    const auto radioStyle = GetWindowLongA(GetDlgItem(dialog, 104), GWL_STYLE);
    // The low four style bits hold the button type.
    EXPECT_EQ(radioStyle & 0xF, BS_AUTORADIOBUTTON);
    EXPECT_NE(radioStyle & WS_GROUP, 0);
    EXPECT_NE(SendDlgItemMessageA(dialog, 110, STM_GETICON, 0, 0), 0); // the resource's icon

    // What the program sets is what the native controls show, and the other way round.
    form.first->setCaption("12");
    EXPECT_EQ(windowText(GetDlgItem(dialog, 101)), "12");
    // The text is set natively, and currentText reads it back from the native control rather than
    // from a cached copy.
    SetWindowTextA(GetDlgItem(dialog, 101), "34");
    EXPECT_EQ(form.first->currentText(), "34");
    form.disable();
    EXPECT_FALSE(IsWindowEnabled(dialog));
}

TEST_F(Win32BackendTest, NativeControlInputReachesTheHandlers) {
    Form form;
    form.show();
    HWND dialog = hwndOf(form);
    SendDlgItemMessageA(dialog, 108, BM_CLICK, 0, 0);
    SendDlgItemMessageA(dialog, 103, BM_CLICK, 0, 0);
    processPendingEvents();
    EXPECT_EQ(form.okClicks, 1);
    EXPECT_TRUE(form.tick->checked());

    form.changes.clear();
    form.first->setCaption("Text");
    // The program's own text change is reported at once, without processing events.
    EXPECT_EQ(form.changes, std::vector<int>{101});
    // A text set puts the caret before the first character, also when the text stays the same
    // (the headless edit does the same).
    form.first->setSelection(1, 3);
    form.first->setCaption("Text");
    EXPECT_EQ(form.first->selection(), (std::pair{0, 0}));

    form.focus.clear();
    form.first->setFocus();
    EXPECT_TRUE(form.first->hasFocus());
    ASSERT_FALSE(form.focus.empty());
    EXPECT_EQ(form.focus.back(), std::make_pair(101, true));
}

TEST_F(Win32BackendTest, TheCloseBoxAsksQueryCloseUnlessTheCloseItemIsGreyed) {
    Form form;
    form.show();
    HWND dialog = hwndOf(form);

    form.allowClose = false;
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    processPendingEvents();
    EXPECT_EQ(form.closeRequests, 1);
    EXPECT_TRUE(IsWindow(dialog));

    form.systemMenu().enableItemByPosition(SystemMenu::closePosition, false);
    HMENU system = GetSystemMenu(dialog, FALSE);
    EXPECT_NE(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // With the close item greyed, SC_CLOSE is dropped before queryClose, so the count stays at 1.
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    processPendingEvents();
    EXPECT_EQ(form.closeRequests, 1);

    form.systemMenu().enableItemByPosition(SystemMenu::closePosition, true);
    form.allowClose = true;
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    processPendingEvents();
    // Enabled again and allowed, the same command asks once more and destroys the native window.
    EXPECT_EQ(form.closeRequests, 2);
    EXPECT_FALSE(form.exists());
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(Win32BackendTest, TheShellHasItsMenuAcceleratorStatusBarAndTrayIcon) {
    auto shell = std::make_shared<Shell>();
    auto menu = std::make_shared<Menu>("TESTMENU");
    // The accelerator is loaded by the menu's upper-case name, which only works if the resource
    // lookup ignores case.
    menu->setAccelerator(std::make_shared<Accelerator>("TESTMENU"));
    shell->setMenu(menu);
    shell->enableStatusBar(true);
    shell->statusBar()->setMessage("Bereit", 0);
    shell->addTrayIcon(Icon("TESTICON"), 7, "Varo");
    shell->setCaption(" Varo-Serial-Converter - 1.0");
    shell->show();
    HWND window = hwndOf(*shell);
    EXPECT_EQ(classOf(window), "SHELLWINDOW");
    EXPECT_EQ(FindWindowA(nullptr, " Varo-Serial-Converter - 1.0"), window);

    HMENU bar = GetMenu(window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuState(bar, 200, MF_BYCOMMAND) & MF_GRAYED, 0u);
    menu->enableItem(200, false);
    // The menu bar is fetched again because disabling must show up in the native menu that the
    // window uses.
    EXPECT_NE(GetMenuState(GetMenu(window), 200, MF_BYCOMMAND) & MF_GRAYED, 0u);

    // This Shell does not end on 201, so the window survives for the checks below.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(201, 0), 0);
    processPendingEvents();
    EXPECT_EQ(shell->commands, std::vector<int>{201});

    // Alt+F4 goes through the accelerator table as its command.
    shell->commands.clear();
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The thread's keyboard state is made to report Alt as held so that the key message is
    // translated as Alt+F4. It is reset afterwards so that no later code sees Alt held.
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    PostMessageA(window, WM_SYSKEYDOWN, VK_F4, 0x20000001);
    processPendingEvents();
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(shell->commands, std::vector<int>{201});
    EXPECT_EQ(shell->closeRequests, 0); // the command, not the system's close

    HWND status = FindWindowExA(window, nullptr, STATUSCLASSNAMEA, nullptr);
    ASSERT_NE(status, nullptr);
    char text[64] = {};
    SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Bereit");
    RECT client{};
    GetClientRect(window, &client);
    // The status bar takes part of the native client area, so the toolkit's canvas is lower than
    // it.
    EXPECT_LT(shell->canvasArea().height, client.bottom);

    // The shell treats WM_USER + 1, with the icon id in wParam and the mouse message in lParam, as
    // a tray click. SendMessage runs it synchronously, so the click is recorded without processing
    // events.
    SendMessageA(window, WM_USER + 1, 7, WM_LBUTTONUP);
    EXPECT_EQ(shell->trayClicks, std::vector<int>{7});
    shell->endWindow();
    EXPECT_FALSE(IsWindow(window));
}

// The part's text is copied into a 128-byte buffer, so longer texts would not fit.
std::string statusPart(HWND status, int part) {
    char text[128] = {};
    SendMessageA(status, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(Win32BackendTest, TheStatusBarShowsEachDisplayInAPartOfItsOwnAndKeepsTheClockGoing) {
    // The clock is installed for this test only, so the time part starts at 08:00:00.
    test::ManualClock clock{LocalTime{Date::fromYmd(2010, 1, 17), 8, 0, 0, 0}};
    test::ClockScope clockScope{clock};
    Shell shell;
    shell.enableStatusBar(true);
    StatusBar& bar = *shell.statusBar();
    bar.addDisplay(StatusBar::Display::keyboardState);
    bar.addDisplay(StatusBar::Display::time);
    bar.addDisplay(StatusBar::Display::memory);
    bar.refreshMemoryDisplay();
    bar.setMessage("Bereit", 0);
    shell.show();
    HWND status = FindWindowExA(hwndOf(shell), nullptr, STATUSCLASSNAMEA, nullptr);
    ASSERT_NE(status, nullptr);

    // There is one part for the message and one for each display, in the order the displays were
    // added.
    ASSERT_EQ(SendMessageA(status, SB_GETPARTS, 0, 0), 4);
    EXPECT_EQ(statusPart(status, 0), "Bereit");
    EXPECT_EQ(statusPart(status, 1), bar.displayText(StatusBar::Display::keyboardState));
    EXPECT_EQ(statusPart(status, 2), "08:00:00");
    EXPECT_EQ(statusPart(status, 3), bar.displayText(StatusBar::Display::memory));
    // The displays are wide enough for their texts, the last one beside the size grip.
    HDC dc = GetDC(status);
    // The bar's own font is selected so that text extents are measured as the bar draws them.
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(status, WM_GETFONT, 0, 0)));
    for (const int part : {2, 3}) {
        const std::string text = statusPart(status, part);
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        RECT rect{};
        SendMessageA(status, SB_GETRECT, static_cast<WPARAM>(part),
                     reinterpret_cast<LPARAM>(&rect));
        // The size grip sits inside the last part, so its width, approximated by a scroll bar's
        // width, is left out of the room available for the text.
        const int grip = part == 3 ? GetSystemMetrics(SM_CXVSCROLL) : 0; // in the last part
        EXPECT_GT(rect.right - rect.left - grip, size.cx) << text;
    }
    ReleaseDC(status, dc);

    // The clock goes on by itself; the message stays.
    clock.advance(5s);
    // Advancing the manual clock does not redraw the bar. Its native refresh has to run, so the
    // loop processes events for up to 30 s of real time.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (statusPart(status, 2) != "08:00:05" && std::chrono::steady_clock::now() < deadline) {
        processPendingEvents();
        Sleep(20);
    }
    EXPECT_EQ(statusPart(status, 2), "08:00:05");
    EXPECT_EQ(statusPart(status, 0), "Bereit");
    shell.endWindow();
}

TEST_F(Win32BackendTest, AControlsToolTipIsANativeToolOfItsWindow) {
    Form form;
    form.show();
    HWND dialog = hwndOf(form);
    form.first->setToolTip("Zeit in Millissekunden ( 100 -9999 )");
    HWND tips = nullptr;
    // A captureless lambda converts to the enumeration callback. Returning FALSE stops at the
    // first tooltip window of this thread.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0) {
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tips));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(GetWindow(tips, GW_OWNER), dialog);
    ASSERT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    char text[80] = {};
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = text;
    ASSERT_TRUE(SendMessageA(tips, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_STREQ(text, "Zeit in Millissekunden ( 100 -9999 )");
    // The tool's id is the edit's native window, so the tip belongs to that control.
    EXPECT_EQ(reinterpret_cast<HWND>(tool.uId), GetDlgItem(dialog, 101));

    // An empty text removes the tool rather than leaving one with no text.
    form.first->setToolTip("");
    EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(Win32BackendTest, TimersGoOnWhileTheSystemMovesTheWindowOrTracksItsMenu) {
    // Each pair enters and leaves one of the system's modal loops, during which the toolkit's own
    // loop is not running.
    const std::pair<UINT, UINT> systemLoops[] = {{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE},
                                                 {WM_ENTERMENULOOP, WM_EXITMENULOOP}};
    for (const auto& [enter, leave] : systemLoops) {
        Shell shell;
        shell.show();
        int ticks = 0;
        shell.onTimer = [&] { ++ticks; };
        shell.registerTimer(0.05);
        HWND window = hwndOf(shell);
        SendMessageA(window, enter, 0, 0);
        // The system's own loop dispatches the messages; ours does not run meanwhile.
        const auto until = std::chrono::steady_clock::now() + 30s;
        // This loop stands in for the system's: it only peeks and dispatches. Ticks must therefore
        // come from timer messages dispatched outside the toolkit, with a 30 s bound in case none
        // come.
        while (ticks < 2 && std::chrono::steady_clock::now() < until) {
            MSG message{};
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
                DispatchMessageA(&message);
            } else {
                Sleep(5);
            }
        }
        SendMessageA(window, leave, 0, 0);
        EXPECT_GE(ticks, 2) << "system loop entered by message " << enter;
        // An interval of 0 stops the timer before the window ends.
        shell.registerTimer(0);
        shell.endWindow();
    }
    // A window that ends inside the system's loop does not leave ours waiting for that loop.
    {
        Shell shell;
        shell.show();
        SendMessageA(hwndOf(shell), WM_ENTERSIZEMOVE, 0, 0);
        // The window ends without ever receiving the leave message. The shell below then checks
        // that event processing is not left waiting on that loop.
        shell.endWindow();
    }
    Shell shell;
    shell.show();
    PostMessageA(hwndOf(shell), WM_COMMAND, MAKEWPARAM(201, 0), 0);
    processPendingEvents();
    EXPECT_EQ(shell.commands, std::vector<int>{201});
    shell.endWindow();
}

TEST_F(Win32BackendTest, AChildWindowIsANativeChildOfItsOwnersCanvas) {
    auto shell = std::make_shared<Shell>();
    DataWindow child(*shell, "Child");
    HWND native = hwndOf(child);
    EXPECT_EQ(GetParent(native), hwndOf(*shell));
    EXPECT_NE(GetWindowLongA(native, GWL_STYLE) & WS_CHILD, 0);
    child.setOrigin({10, 20});
    EXPECT_EQ(child.origin(), (Point{10, 20}));
    // Ending the owner destroys the native child as well.
    shell->endWindow();
    EXPECT_FALSE(IsWindow(native));
}

TEST_F(Win32BackendTest, AnErrorInAHandlerCrossesNoWindowProcedureAndReachesTheLoopsCaller) {
    auto shell = std::make_shared<Shell>();
    shell->failOnCommand = true;
    std::vector<std::string> hooked;
    std::vector<Widget*> failedIn;
    // The hook records the failure and rethrows the same exception, so exec throws the original
    // runtime_error.
    setHandlerErrorHook([&](std::exception_ptr error, Widget* self) {
        failedIn.push_back(self);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            hooked.emplace_back(e.what());
        }
        std::rethrow_exception(error);
    });
    PostMessageA(hwndOf(*shell), WM_COMMAND, MAKEWPARAM(200, 0), 0);
    EXPECT_THROW(exec(), std::runtime_error);
    EXPECT_EQ(hooked, std::vector<std::string>{"Fehler im Menue"});
    EXPECT_EQ(failedIn, std::vector<Widget*>{shell.get()});

    // A native click: the handler of the button's window failed.
    {
        Form form;
        form.onButton(108, [] { throw std::runtime_error("Fehler im Knopf"); });
        SendDlgItemMessageA(hwndOf(form), 108, BM_CLICK, 0, 0);
        EXPECT_THROW(processPendingEvents(), std::runtime_error);
        EXPECT_EQ(failedIn.back(), &form);
    }
    // The failure ended only exec, not the shell, so the loop can be entered again.
    EXPECT_TRUE(shell->exists()); // the loop can be run again: the restart point
    shell->failOnCommand = false;
    // With commands no longer failing, a close allowed by queryClose ends the shell, and exec
    // returns.
    PostMessageA(hwndOf(*shell), WM_CLOSE, 0, 0);
    exec();
    EXPECT_FALSE(shell->exists());
}

TEST_F(Win32BackendTest, AWorkersSendIsARealSendMessageHandledOnTheWindowsThread) {
    Form form;
    std::atomic<bool> returned{false};
    std::intptr_t result = 0;
    // The message target is taken on this thread before the worker starts and is copied into it,
    // so the worker touches no window object.
    std::thread worker([&, target = form.log->messageTarget()] {
        result = target.send(0x44, 1, 0);
        returned = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // The main thread services incoming sends until the worker returns. The 60 s deadline keeps a
    // send that never arrives from blocking the test forever.
    waitServicingSends(
        [&] { return returned.load() || std::chrono::steady_clock::now() > deadline; });
    worker.join();
    EXPECT_EQ(result, 42);
    // InSendMessage was true inside the handler, so the message came as a native inter-thread
    // SendMessage and was handled on this thread.
    EXPECT_TRUE(form.log->sentNatively);
    EXPECT_EQ(form.log->handledOn, std::this_thread::get_id());

    // An error of the handler stays on the window's thread; the sender gets 0.
    form.log->fail = true;
    returned = false;
    std::thread failing([&, window = hwndOf(*form.log)] {
        result = SendMessageA(window, 0x44, 1, 0);
        returned = true;
    });
    // The handler's exception is rethrown here on the window's thread, while the blocked sender is
    // released with 0.
    EXPECT_THROW(waitServicingSends([&] { return returned.load(); }), std::runtime_error);
    failing.join();
    EXPECT_EQ(result, 0);
}

TEST_F(Win32BackendTest, TheEventWaitSleepsUntilInputASendOrItsDeadline) {
    Form form;
    // Measures how long one wait for events lasted, as a steady-clock duration.
    const auto secondsWaiting = [](std::chrono::nanoseconds timeout) {
        const auto start = std::chrono::steady_clock::now();
        waitForEvent(timeout);
        return std::chrono::steady_clock::now() - start;
    };
    // Nothing comes, so the wait sleeps to its deadline. The system may still hand a new window
    // a message of its own now and then, which ends one wait early; a wait that does not sleep
    // ends every one of them early.
    bool slept = false;
    // A single sleep is enough. Up to five tries allow for stray system messages to a new window,
    // and 40 ms of 50 ms allows for timer granularity.
    for (int attempt = 0; attempt < 5 && !slept; ++attempt) {
        processPendingEvents();
        slept = secondsWaiting(50ms) >= 40ms;
    }
    EXPECT_TRUE(slept) << "the wait returned early each time although nothing came";

    // The bound is far beyond any wake-up, even on a loaded machine: reaching it means the wait
    // ran to its deadline.
    PostMessageA(hwndOf(form), WM_NULL, 0, 0);
    EXPECT_LT(secondsWaiting(60s), 30s);
    processPendingEvents();

    // A send that the system delivers (0x44), and one that goes through the toolkit's queue.
    for (const unsigned number : {0x44u, 0x401u}) {
        std::atomic<bool> returned{false};
        std::thread worker([&, number, target = form.log->messageTarget()] {
            // The delay makes the send arrive while the wait is already asleep, so the send itself
            // has to wake it.
            std::this_thread::sleep_for(50ms);
            target.send(number, 1, 0);
            returned = true;
        });
        EXPECT_LT(secondsWaiting(60s), 30s) << number;
        // The send is then serviced to completion, so that the worker can return before it is
        // joined.
        waitServicingSends([&] { return returned.load(); });
        worker.join();
    }
}

TEST_F(Win32BackendTest, AModalDialogRunsTheLoopWithItsOwnerDisabledAndTimersGoOn) {
    auto shell = std::make_shared<Shell>();
    shell->show();
    Form form(shell.get(), true);
    bool ownerWasDisabled = false;
    int ticks = 0;
    form.onTimer = [&] {
        ownerWasDisabled = !IsWindowEnabled(hwndOf(*shell));
        if (++ticks == 3) {
            // The third tick ends the dialog with 5, which is what show() returns once the modal
            // loop exits.
            form.endDialog(5);
        }
    };
    form.registerTimer(0.01);
    form.show();
    EXPECT_EQ(form.result(), 5);
    EXPECT_TRUE(ownerWasDisabled);
    // The owner is enabled again after the modal loop, having been disabled during it.
    EXPECT_TRUE(IsWindowEnabled(hwndOf(*shell)));
}

TEST_F(Win32BackendTest, AMessageBoxIsAnsweredWhileTimersGoOn) {
    auto shell = std::make_shared<Shell>();
    shell->show();
    int ticks = 0;
    shell->onTimer = [&] {
        ++ticks;
        // The system's message box runs its own modal loop. The shell's timer keeps firing, finds
        // the box by its class and caption, and answers it by posting the No command.
        if (HWND box = FindWindowA("#32770", "Frage")) {
            EXPECT_EQ(GetWindow(box, GW_OWNER), hwndOf(*shell));
            PostMessageA(box, WM_COMMAND, IDNO, 0);
        }
    };
    shell->registerTimer(0.02);
    const int answer =
        TextBox(shell.get(), "Frage", "Beenden?", box::yesNo | box::iconQuestion).show();
    EXPECT_EQ(answer, box::idNo);
    EXPECT_GE(ticks, 1);
}

} // namespace
} // namespace varo::platform::gui
