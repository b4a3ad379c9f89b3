#pragma once
// The headless backend: every window and control is a record of state, nothing is drawn.
// It is the Linux build's window system, and the one the tests drive on every platform.
//
// The user is an operator: modal boxes are put to it and it answers them; a loop that waits for
// a modal dialog or the shell window and has nothing to do asks it to act. The console operator
// prints each box as UTF-8 and, on a terminal, asks which button to press; tests script their
// operator.
// User input (clicks, typing, menu choices, close boxes) is simulated by the functions in
// namespace user, which queue it for the event loop as real input would be queued.
#include "platform/gui/backend.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/shell_window.hpp"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varo::platform::gui::headless {

struct BoxRecord {
    std::string caption;
    std::string text;
    unsigned type = 0;
    std::string ownerCaption; // "" without owner
    int answer = 0;
};

// The answer a box of this type gets by default: its first button (OK, Yes).
int defaultAnswer(unsigned type);

struct BoxAnswer {
    int button = box::idOk;
    // Events are processed for this long (on the installed clock) before the answer.
    std::chrono::milliseconds after{0};
};

struct IdleAnswer {
    enum class Kind { acted, waitUntil, nothing } kind = Kind::nothing;
    std::chrono::nanoseconds until{0}; // steady time of the installed clock, for waitUntil
};

class Operator {
  public:
    virtual ~Operator() = default;
    virtual BoxAnswer answerBox(const BoxRecord& box) = 0;
    virtual IdleAnswer idle(const IdleContext& context) = 0;
};

// Where the console operator asks: someone at a terminal.
class Terminal {
  public:
    virtual ~Terminal() = default;
    // Shows the question and reads one line of the answer; nothing at the end of the input.
    virtual std::optional<std::string> ask(std::string_view question) = 0;
};

// The program's terminal when its standard input is one, else nullptr.
Terminal* consoleTerminal();

// The operator at the program's console. Each box is printed with its text. A modal dialog
// that waits is printed with its caption, its texts and its visible push buttons.
// - On a terminal the operator asks which button to press (by number; an empty answer takes
//   the choice it would make without a terminal) until the input ends.
// - Without a terminal a box takes its default answer. A dialog with a system menu is closed
//   as its close box would close it (ended with Cancel); a dialog without one can be left only
//   by its buttons, so its last visible push button is pressed (by the convention of dialogs,
//   the one that cancels; the only one when the others are hidden).
// - A box or dialog whose lines the console does not take (an output whose reader has gone) is
//   answered as without a terminal: nobody could see what to answer.
class ConsoleOperator : public Operator {
  public:
    ConsoleOperator() : ConsoleOperator(consoleTerminal()) {}
    explicit ConsoleOperator(Terminal* terminal) : terminal_(terminal) {}
    BoxAnswer answerBox(const BoxRecord& box) override;
    IdleAnswer idle(const IdleContext& context) override;

  private:
    // The answer of the terminal: a number from 1 to count, or nothing (take the default).
    std::optional<int> choose(int count, std::string_view defaultChoice);

    Terminal* terminal_;
    const DialogWindow* pressedIn_ = nullptr; // the dialog whose button was pressed unattended
};

// Answers boxes from a queue (the default answer when it is empty) and records every box;
// acts on idle loops with a queue of actions. A loop that waits with no action left is a
// mistake of the script: idle() throws NothingScripted.
class ScriptedOperator : public Operator {
  public:
    struct NothingScripted : std::logic_error {
        using std::logic_error::logic_error;
    };
    void answer(int button, std::chrono::milliseconds after = std::chrono::milliseconds{0}) {
        answers_.push_back({button, after});
    }
    // The next idle loop runs this action (which typically queues user input).
    void then(std::function<void()> action) { actions_.push_back({std::move(action), {}}); }
    // The next idle loop lets this much time pass, processing timers and sends.
    void thenWait(std::chrono::milliseconds duration) { actions_.push_back({{}, duration}); }
    const std::vector<BoxRecord>& boxes() const { return boxes_; }
    std::size_t pendingActions() const { return actions_.size(); }

    BoxAnswer answerBox(const BoxRecord& box) override;
    IdleAnswer idle(const IdleContext& context) override;

  private:
    struct Action {
        std::function<void()> run;
        std::chrono::milliseconds wait;
    };
    std::deque<BoxAnswer> answers_;
    std::deque<Action> actions_;
    std::vector<BoxRecord> boxes_;
    std::optional<std::chrono::nanoseconds> waitingUntil_;
};

class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(Operator& op);
    ~HeadlessBackend() override;

    void setScreenSize(Dimension size) { screen_ = size; }
    void setKeyboardLocks(KeyboardLocks locks) { locks_ = locks; }
    Operator& op() { return operator_; }

    std::unique_ptr<Peer> createShell(Peer* owner) override;
    std::unique_ptr<Peer> createDialog(PeerKind kind, const DialogTemplate& dialog,
                                       Peer* owner) override;
    int messageBox(Peer* owner, std::string_view caption, std::string_view text,
                   unsigned type) override;
    // Nothing sounds; each beep is kept, in order, for whoever asks.
    void messageBeep(unsigned type) override { beeps_.push_back(type); }
    const std::vector<unsigned>& beeps() const { return beeps_; }
    Dimension screenSize() const override { return screen_; }
    KeyboardLocks keyboardLocks() const override { return locks_; }
    bool pumpNative() override { return false; }
    void idle(const IdleContext& context) override;
    void waitForEvent(std::optional<std::chrono::nanoseconds> deadline) override;
    void wake(detail::Inbox&) override {} // its waits are on the inbox itself

    // Focus: the control that has it, across all windows.
    Peer* focused() const { return focused_; }

  private:
    friend class HeadlessPeer;
    Operator& operator_;
    Dimension screen_{1024, 768};
    KeyboardLocks locks_;
    Peer* focused_ = nullptr;
    std::vector<unsigned> beeps_;
};

// Installs a headless backend with this operator for the life of the object.
class BackendScope {
  public:
    explicit BackendScope(Operator& op);
    ~BackendScope();
    BackendScope(const BackendScope&) = delete;
    BackendScope& operator=(const BackendScope&) = delete;
    HeadlessBackend& backend() { return backend_; }

  private:
    HeadlessBackend backend_;
};

// What the headless backend keeps that the portable interface does not show.
// Drawn on a window since its last expose began, or on a control since it was built.
std::vector<DrawObject> drawings(const Widget& widget);
int scrolledPages(const Control& control);
int timesRaised(const Window& window);              // toTop() calls
const ImageResource* image(const Control& control); // of a static icon or bitmap

// Simulated user input, queued for the event loop of the calling thread.
namespace user {
void click(Control& button);                  // a check box toggles, a radio button is checked
void type(Edit& edit, std::string_view text); // types over all of the text; caret at its end
void selectItem(ComboBox& list, int index);
void focus(Control& control);
// Chooses an enabled item of the window's menu (a std::logic_error when it has none).
void chooseMenuItem(ShellWindow& window, int id);
// A menu command that reaches the window directly.
void menuCommand(Window& window, int id);
// A key the menu's accelerator maps to a command; else Alt+F4 asks to close (as the close box),
// and Esc in a dialog asks to close whether it has a close box or not.
void pressKey(Window& window, unsigned virtualKey, unsigned modifiers);
void closeBox(Window& window); // refused while the system menu's Close is greyed
void moveTo(Window& window, Point origin);
void resizeTo(Window& window, Dimension size);
void minimize(Window& window);
void maximize(Window& window);
void restore(Window& window);
void clickTrayIcon(ShellWindow& window, int id);
void mouseDown(Window& window, const MouseEvent& event);
} // namespace user

} // namespace varo::platform::gui::headless
