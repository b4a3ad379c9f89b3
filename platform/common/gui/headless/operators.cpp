#include "platform/clock.hpp"
#include "platform/gui/dialog_window.hpp"
#include "platform/gui/headless.hpp"
#include "platform/text.hpp"

namespace varo::platform::gui::headless {

namespace {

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

std::string describe(const IdleContext& context) {
    if (context.modalDialog != nullptr) {
        return "the modal dialog \"" + context.modalDialog->caption() + "\"";
    }
    return "the event loop";
}

} // namespace

int defaultAnswer(unsigned type) {
    const unsigned buttons = type & 0x0F;
    return buttons == box::yesNo || buttons == 0x03 ? box::idYes : box::idOk;
}

BoxAnswer ConsoleOperator::answerBox(const BoxRecord& box) {
    const int answer = defaultAnswer(box.type);
    consoleLine("[" + box.caption + "] " + box.text + " -> " + buttonName(answer));
    return BoxAnswer{answer, {}};
}

IdleAnswer ConsoleOperator::idle(const IdleContext& context) {
    if (context.modalDialog == nullptr) {
        return {};
    }
    // Nobody at the console can fill in a dialog: it is cancelled.
    consoleLine("[" + context.modalDialog->caption() + "] -> " + buttonName(box::idCancel));
    context.modalDialog->endDialog(box::idCancel);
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
