#include "platform/clock.hpp"
#include "platform/common/gui/dispatcher.hpp"
#include "platform/win32/gui/win32_gui.hpp"

#include <commctrl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace varo::platform::gui::win32 {

namespace {

constexpr const char* shellClassName = "SHELLWINDOW";

// Native modal loops of this thread that run now (message boxes, and the system's loops that
// move or size a window or track its menu): they pump the native queue themselves, so ours
// leaves it to them, and a thread timer runs our work meanwhile.
thread_local int nativeModalLoops = 0;
thread_local UINT_PTR portableWorkTimer = 0;

std::runtime_error windowError(const std::string& what) {
    return std::runtime_error("window system: " + what + " failed (error " +
                              std::to_string(GetLastError()) + ")");
}

void registerClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXA shell{};
        shell.cbSize = sizeof shell;
        shell.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        shell.lpfnWndProc = shellProcedure;
        shell.hInstance = GetModuleHandleA(nullptr);
        shell.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        shell.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
        shell.lpszClassName = shellClassName;
        if (RegisterClassExA(&shell) == 0) {
            throw windowError("registering the shell window class");
        }
    });
}

HWND handleOf(Peer* peer) {
    return peer != nullptr ? static_cast<Win32Peer*>(peer)->handle() : nullptr;
}

// While a native modal loop runs, the thread timer lets our own work go on: queued events,
// timers and sends from other threads.
void CALLBACK runPortableWork(HWND, UINT, UINT_PTR, DWORD) {
    guarded([] {
        processPendingEvents();
        return std::optional<LRESULT>(0);
    });
}

} // namespace

void enterNativeModalLoop() {
    if (nativeModalLoops++ == 0) {
        portableWorkTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, runPortableWork);
    }
}

void leaveNativeModalLoop() {
    if (nativeModalLoops > 0 && --nativeModalLoops == 0) {
        KillTimer(nullptr, portableWorkTimer);
        portableWorkTimer = 0;
    }
}

std::optional<LRESULT> guarded(const std::function<std::optional<LRESULT>()>& work) {
    try {
        return work();
    } catch (...) {
        detail::Dispatcher::current().deferException(std::current_exception());
        return 0;
    }
}

LRESULT CALLBACK shellProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Win32Peer* peer = Win32Peer::fromHandle(window)) {
        if (auto result = guarded([&] { return peer->handle(message, wParam, lParam); })) {
            return *result;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        return TRUE; // the focus goes to the first control that takes it
    }
    Win32Peer* peer = Win32Peer::fromHandle(window);
    if (peer == nullptr) {
        return FALSE;
    }
    const auto result = guarded([&] { return peer->handle(message, wParam, lParam); });
    if (!result) {
        return FALSE;
    }
    switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
        return static_cast<INT_PTR>(*result); // the brush itself
    default:
        SetWindowLongPtrA(window, DWLP_MSGRESULT, static_cast<LONG_PTR>(*result));
        return TRUE;
    }
}

Win32Backend::Win32Backend() = default;
Win32Backend::~Win32Backend() = default;

std::unique_ptr<Peer> Win32Backend::createShell(Peer* owner) {
    registerClasses();
    HWND window =
        CreateWindowExA(0, shellClassName, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 100, 100, 640,
                        480, handleOf(owner), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        throw windowError("creating a shell window");
    }
    return std::make_unique<Win32Peer>(Win32Peer::Kind::shell, window, nullptr,
                                       ControlKind::leftText);
}

std::unique_ptr<Peer> Win32Backend::createDialog(PeerKind kind, const DialogTemplate& dialog,
                                                 Peer* owner) {
    registerClasses();
    const bool child = kind == PeerKind::childWindow;
    const std::vector<WORD> words = dialogTemplate(dialog, child);
    HWND window = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                             reinterpret_cast<LPCDLGTEMPLATEA>(words.data()),
                                             handleOf(owner), dialogProcedure, 0);
    if (window == nullptr) {
        throw windowError("creating dialog " + dialog.name);
    }
    auto peer = std::make_unique<Win32Peer>(
        child ? Win32Peer::Kind::childWindow : Win32Peer::Kind::dialog, window,
        child ? static_cast<Win32Peer*>(owner) : nullptr, ControlKind::leftText);
    peer->adoptControls(dialog);
    return peer;
}

int Win32Backend::messageBox(Peer* owner, std::string_view caption, std::string_view text,
                             unsigned type) {
    const std::string captionText(caption);
    const std::string bodyText(text);
    enterNativeModalLoop();
    const int answer = MessageBoxA(handleOf(owner), bodyText.c_str(), captionText.c_str(), type);
    leaveNativeModalLoop();
    if (answer <= 0) {
        throw windowError("showing a message box");
    }
    return answer;
}

void Win32Backend::messageBeep(unsigned type) {
    MessageBeep(type);
}

Dimension Win32Backend::screenSize() const {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

KeyboardLocks Win32Backend::keyboardLocks() const {
    return {(GetKeyState(VK_NUMLOCK) & 1) != 0, (GetKeyState(VK_CAPITAL) & 1) != 0};
}

bool Win32Backend::translate(MSG& message) {
    if (message.hwnd == nullptr) {
        return false;
    }
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    Win32Peer* top = Win32Peer::fromHandle(root);
    if (top != nullptr && top->accelerator() != nullptr &&
        TranslateAcceleratorA(root, top->accelerator(), &message) != 0) {
        return true;
    }
    // Dialogs, and child windows in dialog-key mode, take Tab, arrows, Enter and Esc.
    for (HWND window = message.hwnd; window != nullptr; window = GetAncestor(window, GA_PARENT)) {
        Win32Peer* peer = Win32Peer::fromHandle(window);
        if (peer != nullptr &&
            (peer->kind() == Win32Peer::Kind::dialog ||
             (peer->kind() == Win32Peer::Kind::childWindow && peer->dialogKeys()))) {
            return IsDialogMessageA(window, &message) != 0;
        }
        if (window == root) {
            break;
        }
    }
    return false;
}

bool Win32Backend::pumpNative() {
    if (nativeModalLoops > 0) {
        return false;
    }
    MSG message{};
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) == 0) {
        // Sent messages were handled meanwhile; one may have failed.
        return detail::Dispatcher::current().exceptionDeferred();
    }
    if (!translate(message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

void Win32Backend::idle(const IdleContext& context) {
    waitForEvent(context.nextTimer);
}

void Win32Backend::waitForEvent(std::optional<std::chrono::nanoseconds> deadline) {
    DWORD timeout = INFINITE;
    if (deadline) {
        Clock& installed = clock();
        if (&installed != &systemClock()) {
            detail::waitUntil(*deadline);
            return;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - installed.steady()).count();
        if (left <= 0) {
            return;
        }
        timeout = static_cast<DWORD>(std::min<long long>(left, INFINITE - 1));
    }
    // The wake-up of this thread alone: made before the inbox is looked at, so that a send
    // queued from now on signals it, and one queued before is seen here.
    detail::Inbox& inbox = *detail::Dispatcher::current().inbox();
    HANDLE wakeEvent = nullptr;
    {
        std::lock_guard lock(inbox.mutex);
        if (!inbox.nativeWake) {
            HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
            if (event == nullptr) {
                throw windowError("creating the wake event");
            }
            inbox.nativeWake = std::shared_ptr<void>(event, CloseHandle);
        }
        if (!inbox.queue.empty()) {
            return;
        }
        wakeEvent = inbox.nativeWake.get();
    }
    // While a native modal loop runs, our loop leaves the input to it: only a send from another
    // thread wakes this wait then, or input waiting unread would end it at once, over and over.
    if (nativeModalLoops > 0) {
        MsgWaitForMultipleObjectsEx(1, &wakeEvent, timeout, QS_SENDMESSAGE, 0);
    } else {
        MsgWaitForMultipleObjectsEx(1, &wakeEvent, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void Win32Backend::wake(detail::Inbox& inbox) {
    std::lock_guard lock(inbox.mutex);
    if (inbox.nativeWake) {
        SetEvent(inbox.nativeWake.get());
    }
}

std::optional<std::intptr_t> Win32Backend::sendNative(std::uintptr_t handle,
                                                      const Message& message) {
    if (!routedToDispatch(message.number)) {
        return std::nullopt;
    }
    return SendMessageA(reinterpret_cast<HWND>(handle), message.number, message.wParam,
                        message.lParam);
}

bool Win32Backend::serviceNativeSends() {
    if ((HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) == 0) {
        return false;
    }
    MSG message{};
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    return true;
}

} // namespace varo::platform::gui::win32
