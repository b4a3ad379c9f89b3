#include "platform/clock.hpp"
#include "platform/gui/dialog_window.hpp"
#include "platform/gui/headless.hpp"
#include "platform/text.hpp"

#include <utility>
#include <vector>

namespace varo::platform::gui::headless {

namespace {

constexpr int idAbort = 3;
constexpr int idRetry = 4;
constexpr int idIgnore = 5;

std::string buttonName(int button) {
    switch (button) {
    case box::idOk:
        return "OK";
    case box::idCancel:
        return "Cancel";
    case box::idYes:
        return "Yes";
    case box::idNo:
        return "No";
    default:
        return std::to_string(button);
    }
}

// The buttons of a box of this type, as Windows lays them out.
std::vector<int> boxButtons(unsigned type) {
    switch (type & 0x0F) {
    case 0x01:
        return {box::idOk, box::idCancel};
    case 0x02:
        return {idAbort, idRetry, idIgnore};
    case 0x03:
        return {box::idYes, box::idNo, box::idCancel};
    case box::yesNo:
        return {box::idYes, box::idNo};
    case 0x05:
        return {idRetry, box::idCancel};
    default:
        return {box::idOk};
    }
}

std::string describe(const IdleContext& context) {
    if (context.modalDialog != nullptr) {
        return "the modal dialog \"" + context.modalDialog->caption() + "\"";
    }
    return "the event loop";
}

class StandardTerminal : public Terminal {
  public:
    std::optional<std::string> ask(std::string_view question) override {
        return consoleAsk(question);
    }
};

// What a dialog shows the operator: its texts and the push buttons it can press.
struct DialogView {
    std::vector<std::string> texts;
    std::vector<PushButton*> buttons;
};

DialogView viewOf(const DialogWindow& dialog) {
    DialogView view;
    for (const auto& control : dialog.controls()) {
        if (!control->isVisible()) {
            continue;
        }
        if (auto* button = dynamic_cast<PushButton*>(control.get())) {
            if (button->isEnabled()) {
                view.buttons.push_back(button);
            }
        } else if (dynamic_cast<FixedText*>(control.get()) != nullptr &&
                   !control->caption().empty()) {
            view.texts.push_back(control->caption());
        }
    }
    return view;
}

// Shows the lines of a box or dialog on the console; false when one could not be written.
bool printed(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (!consoleLine(line)) {
            return false;
        }
    }
    return true;
}

} // namespace

Terminal* consoleTerminal() {
    static StandardTerminal terminal;
    return consoleIsTerminal() ? &terminal : nullptr;
}

int defaultAnswer(unsigned type) {
    const unsigned buttons = type & 0x0F;
    return buttons == box::yesNo || buttons == 0x03 ? box::idYes : box::idOk;
}

std::optional<int> ConsoleOperator::choose(int count, std::string_view defaultChoice) {
    const std::string question =
        "Auswahl 1-" + std::to_string(count) + " [" + std::string(defaultChoice) + "]: ";
    while (terminal_ != nullptr) {
        const std::optional<std::string> line = terminal_->ask(question);
        if (!line) {
            terminal_ = nullptr; // the input has ended: nobody answers any more
            break;
        }
        const std::string answer = trim(*line);
        if (answer.empty()) {
            break;
        }
        if (answer.size() <= 2 && answer.find_first_not_of("0123456789") == std::string::npos) {
            const int number = std::stoi(answer);
            if (number >= 1 && number <= count) {
                return number;
            }
        }
    }
    return std::nullopt;
}

BoxAnswer ConsoleOperator::answerBox(const BoxRecord& box) {
    int answer = defaultAnswer(box.type);
    const std::vector<int> buttons = boxButtons(box.type);
    std::vector<std::string> lines{"[" + box.caption + "] " + box.text};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        lines.push_back("  " + std::to_string(i + 1) + ": " + buttonName(buttons[i]));
    }
    // A box that the console does not show is not asked at the terminal either.
    if (terminal_ != nullptr && printed(lines)) {
        if (auto chosen = choose(static_cast<int>(buttons.size()), buttonName(answer))) {
            answer = buttons[static_cast<std::size_t>(*chosen - 1)];
        }
        consoleLine("-> " + buttonName(answer));
    } else {
        consoleLine("[" + box.caption + "] " + box.text + " -> " + buttonName(answer));
    }
    return BoxAnswer{answer, {}};
}

IdleAnswer ConsoleOperator::idle(const IdleContext& context) {
    DialogWindow* dialog = context.modalDialog;
    if (dialog == nullptr) {
        return {};
    }
    const DialogView view = viewOf(*dialog);
    // Without a close box only a button can end the dialog; a button pressed unattended that
    // did not end it is not pressed again.
    const bool closable = (dialog->style() & style::sysMenu) != 0;
    PushButton* unattended = nullptr;
    if (!closable && !view.buttons.empty() && pressedIn_ != dialog) {
        unattended = view.buttons.back();
    }
    const std::string unattendedName = unattended != nullptr ? unattended->caption() : "Cancel";

    std::string line = "[" + dialog->caption() + "]";
    std::vector<std::string> lines{line};
    for (const std::string& text : view.texts) {
        line += " " + text;
        lines.push_back("  " + text);
    }
    std::vector<std::string> choices;
    for (const PushButton* button : view.buttons) {
        choices.push_back(button->caption());
    }
    if (closable || view.buttons.empty()) {
        choices.emplace_back("Cancel");
    }
    for (std::size_t i = 0; i < choices.size(); ++i) {
        lines.push_back("  " + std::to_string(i + 1) + ": " + choices[i]);
    }
    PushButton* pressed = unattended;
    bool cancel = unattended == nullptr;
    // A dialog that the console does not show is not asked at the terminal either.
    if (terminal_ != nullptr && printed(lines)) {
        if (auto chosen = choose(static_cast<int>(choices.size()), unattendedName)) {
            const auto index = static_cast<std::size_t>(*chosen - 1);
            cancel = index >= view.buttons.size();
            pressed = cancel ? nullptr : view.buttons[index];
        }
        consoleLine("-> " + (cancel ? std::string("Cancel") : pressed->caption()));
    } else {
        consoleLine(line + " -> " + unattendedName);
    }
    if (cancel) {
        dialog->endDialog(box::idCancel);
    } else {
        pressedIn_ = dialog;
        user::click(*pressed);
    }
    return {IdleAnswer::Kind::acted, {}};
}

BoxAnswer ScriptedOperator::answerBox(const BoxRecord& box) {
    BoxAnswer answer{defaultAnswer(box.type), {}};
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    BoxRecord record = box;
    record.answer = answer.button;
    boxes_.push_back(std::move(record));
    return answer;
}

IdleAnswer ScriptedOperator::idle(const IdleContext& context) {
    const auto now = clock().steady();
    if (waitingUntil_) {
        if (now < *waitingUntil_) {
            return {IdleAnswer::Kind::waitUntil, *waitingUntil_};
        }
        waitingUntil_.reset();
    }
    if (actions_.empty()) {
        throw NothingScripted("the operator has nothing scripted for " + describe(context));
    }
    Action action = std::move(actions_.front());
    actions_.pop_front();
    if (action.run) {
        action.run();
        return {IdleAnswer::Kind::acted, {}};
    }
    waitingUntil_ = now + action.wait;
    return {IdleAnswer::Kind::waitUntil, *waitingUntil_};
}

} // namespace varo::platform::gui::headless
