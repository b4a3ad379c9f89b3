#include "platform/common/gui/dispatcher.hpp"

#include "platform/clock.hpp"
#include "platform/gui/dialog_window.hpp"
#include "platform/gui/window.hpp"

#include <algorithm>

namespace varo::platform::gui {

namespace {
std::function<void(std::exception_ptr, Widget*)> handlerErrorHook;
} // namespace

void invokeHandler(Widget& self, const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        if (!handlerErrorHook) {
            throw;
        }
        handlerErrorHook(std::current_exception(), &self);
    }
}

void setHandlerErrorHook(std::function<void(std::exception_ptr, Widget*)> hook) {
    handlerErrorHook = std::move(hook);
}

namespace detail {

Dispatcher& Dispatcher::current() {
    thread_local Dispatcher dispatcher;
    return dispatcher;
}

Dispatcher::Dispatcher() : inbox_(std::make_shared<Inbox>()) {}

Dispatcher::~Dispatcher() {
    // The thread ends: every sender that still waits gets 0, later sends fail at once.
    std::lock_guard lock(inbox_->mutex);
    inbox_->closed = true;
    for (PendingSend* send : inbox_->queue) {
        send->done = true;
    }
    inbox_->queue.clear();
    inbox_->completed.notify_all();
}

void Dispatcher::setTimer(Window& window, std::chrono::nanoseconds interval, bool oneShot) {
    removeTimer(window);
    timers_.push_back({&window, interval, clock().steady() + interval, oneShot});
}

void Dispatcher::removeTimer(const Window& window) {
    std::erase_if(timers_, [&](const Timer& timer) { return timer.window == &window; });
}

std::optional<std::chrono::nanoseconds> Dispatcher::nextTimer() const {
    std::optional<std::chrono::nanoseconds> next;
    for (const Timer& timer : timers_) {
        if (!next || timer.due < *next) {
            next = timer.due;
        }
    }
    return next;
}

bool Dispatcher::fireDueTimer() {
    if (timers_.empty()) {
        return false;
    }
    const auto now = clock().steady();
    auto due = std::find_if(timers_.begin(), timers_.end(),
                            [&](const Timer& timer) { return timer.due <= now; });
    if (due == timers_.end()) {
        return false;
    }
    Window* window = due->window;
    if (due->oneShot) {
        timers_.erase(due);
    } else {
        due->due = now + due->interval;
    }
    auto keep = window->keepAlive();
    invokeHandler(*window, [window] { window->timer(); });
    return true;
}

bool Dispatcher::serviceSends() {
    bool any = backend().serviceNativeSends();
    if (deferred_) {
        std::rethrow_exception(std::exchange(deferred_, nullptr));
    }
    for (;;) {
        PendingSend* send = nullptr;
        {
            std::lock_guard lock(inbox_->mutex);
            if (inbox_->queue.empty()) {
                return any;
            }
            send = inbox_->queue.front();
            inbox_->queue.pop_front();
        }
        any = true;
        Widget* widget = nullptr;
        {
            std::lock_guard lock(send->endpoint->mutex);
            widget = send->endpoint->widget;
        }
        std::intptr_t result = 0;
        // The sender waits until the send is done, however the handler leaves.
        auto complete = [&] {
            std::lock_guard lock(inbox_->mutex);
            send->result = result;
            send->done = true;
            inbox_->completed.notify_all();
        };
        try {
            if (widget != nullptr) {
                auto keep = widget->keepAlive();
                const Message message = send->message;
                invokeHandler(*widget, [&] { result = widget->dispatch(message); });
            }
        } catch (...) {
            complete();
            throw;
        }
        complete();
    }
}

bool Dispatcher::step() {
    if (deferred_) {
        std::rethrow_exception(std::exchange(deferred_, nullptr));
    }
    {
        std::lock_guard lock(inbox_->mutex);
        if (std::exchange(inbox_->endRequested, false)) {
            throw LoopEnded{};
        }
    }
    if (serviceSends()) {
        return true;
    }
    if (!queue_.empty()) {
        auto event = std::move(queue_.front());
        queue_.pop_front();
        event();
        return true;
    }
    if (backend().pumpNative()) {
        return true;
    }
    if (!lowQueue_.empty()) {
        auto event = std::move(lowQueue_.front());
        lowQueue_.pop_front();
        event();
        return true;
    }
    return fireDueTimer();
}

void Dispatcher::runUntil(const std::function<bool()>& done, DialogWindow* modal) {
    while (!done()) {
        if (step()) {
            continue;
        }
        if (done()) {
            break;
        }
        backend().idle(IdleContext{modal, nextTimer()});
    }
}

void Dispatcher::deferException(std::exception_ptr error) {
    if (!deferred_) {
        deferred_ = std::move(error);
    }
}

namespace {
// Waits for a send from another thread to this thread's windows, or also for a request to end
// the loop, at most the timeout (none: no limit); true when one waits.
bool waitForSendWithin(std::optional<std::chrono::nanoseconds> timeout, bool endCounts) {
    const auto& inbox = Dispatcher::current().inbox();
    const auto arrived = [&] {
        return !inbox->queue.empty() || (endCounts && inbox->endRequested);
    };
    std::unique_lock lock(inbox->mutex);
    if (!timeout) {
        inbox->arrived.wait(lock, arrived);
        return true;
    }
    return inbox->arrived.wait_for(lock, *timeout, arrived);
}
} // namespace

void waitUntil(std::optional<std::chrono::nanoseconds> deadline) {
    if (!deadline) {
        waitForSendWithin(std::nullopt, true);
        return;
    }
    Clock& installed = clock();
    const auto now = installed.steady();
    if (*deadline <= now) {
        return;
    }
    if (&installed == &systemClock()) {
        waitForSendWithin(*deadline - now, true);
    } else {
        installed.sleep(std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
    }
}

} // namespace detail

void exec(ExecMode mode) {
    detail::Dispatcher& dispatcher = detail::Dispatcher::current();
    if (mode == ExecMode::pendingEvents) {
        while (dispatcher.step()) {
        }
        return;
    }
    dispatcher.runUntil([&] { return dispatcher.openShells == 0; }, nullptr);
}

void post(std::function<void()> event) {
    detail::Dispatcher::current().post(std::move(event));
}

std::intptr_t MessageTarget::send(const Message& message) const {
    if (!endpoint_) {
        return 0;
    }
    std::shared_ptr<detail::Inbox> inbox;
    Widget* sameThread = nullptr;
    std::uintptr_t nativeHandle = 0;
    {
        std::lock_guard lock(endpoint_->mutex);
        if (endpoint_->widget == nullptr) {
            return 0;
        }
        if (endpoint_->thread == std::this_thread::get_id()) {
            sameThread = endpoint_->widget; // only this thread can end it
        } else {
            inbox = endpoint_->inbox;
            nativeHandle = endpoint_->nativeHandle;
        }
    }
    if (sameThread != nullptr) {
        auto keep = sameThread->keepAlive();
        std::intptr_t result = 0;
        invokeHandler(*sameThread, [&] { result = sameThread->dispatch(message); });
        return result;
    }
    if (nativeHandle != 0) {
        // A window gone meanwhile takes no message: the send returns 0.
        if (auto result = backend().sendNative(nativeHandle, message)) {
            return *result;
        }
    }
    detail::PendingSend send{endpoint_, message};
    std::unique_lock lock(inbox->mutex);
    if (inbox->closed) {
        return 0;
    }
    inbox->queue.push_back(&send);
    inbox->arrived.notify_all();
    lock.unlock();
    backend().wake(*inbox);
    lock.lock();
    inbox->completed.wait(lock, [&] { return send.done; });
    return send.result;
}

LoopTarget LoopTarget::ofThisThread() {
    return LoopTarget(detail::Dispatcher::current().inbox());
}

void LoopTarget::end() const {
    {
        std::lock_guard lock(inbox_->mutex);
        inbox_->endRequested = true;
        inbox_->arrived.notify_all();
    }
    backend().wake(*inbox_);
}

bool serviceSends() {
    return detail::Dispatcher::current().serviceSends();
}

void waitServicingSends(const std::function<bool()>& done) {
    for (;;) {
        serviceSends();
        if (done()) {
            return;
        }
        waitForSend(std::chrono::milliseconds(1));
    }
}

bool waitForSend(std::chrono::nanoseconds timeout) {
    return detail::waitForSendWithin(timeout, false);
}

void waitForEvent(std::chrono::nanoseconds timeout) {
    const detail::Dispatcher& dispatcher = detail::Dispatcher::current();
    if (dispatcher.hasQueuedWork()) {
        return;
    }
    auto deadline = clock().steady() + timeout;
    if (const auto next = dispatcher.nextTimer()) {
        deadline = std::min(deadline, *next);
    }
    backend().waitForEvent(deadline);
}

} // namespace varo::platform::gui
