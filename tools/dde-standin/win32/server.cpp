// The Windows side: a DDEML server of the service that accepts every topic and answers pokes of
// text. It runs until Ctrl+C or a WM_QUIT posted to its main thread.
#include "tools/dde-standin/standin.hpp"

#include <windows.h>

#include <ddeml.h>

#include <cstdio>
#include <map>

namespace varo::tools {

namespace {

struct ServerState {
    const StandInOptions* options = nullptr;
    const PokeLog* log = nullptr;
    DWORD instance = 0;
    DWORD mainThread = 0;
    int conversations = 0;
    std::map<HCONV, int> numbers;
};

ServerState state;

// Posted to the main thread: end the conversation in lParam.
constexpr UINT hangUpMessage = WM_APP + 1;

std::string stringOf(HSZ handle) {
    char text[256] = {};
    DdeQueryStringA(state.instance, handle, text, sizeof(text), CP_WINANSI);
    return text;
}

// CF_TEXT ends at its NUL terminator.
std::string textOf(HDDEDATA data) {
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string bytes(size, '\0');
    DdeGetData(data, reinterpret_cast<LPBYTE>(bytes.data()), size, 0);
    return bytes.substr(0, bytes.find('\0'));
}

HDDEDATA CALLBACK callback(UINT type, UINT format, HCONV conversation, HSZ topic, HSZ item,
                           HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    switch (type) {
    case XTYP_CONNECT:
        return reinterpret_cast<HDDEDATA>(TRUE);
    case XTYP_CONNECT_CONFIRM:
        state.numbers[conversation] = ++state.conversations;
        return nullptr;
    case XTYP_DISCONNECT:
        state.log->ended(state.numbers[conversation]);
        state.numbers.erase(conversation);
        return nullptr;
    case XTYP_POKE:
        if (format != CF_TEXT) {
            return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
        }
        state.log->poke(state.numbers[conversation], stringOf(topic), stringOf(item), textOf(data));
        Sleep(static_cast<DWORD>(state.options->delay.count()));
        if (state.options->hangUp) {
            // Ended once the answer is out: DDEML wants no disconnect inside the transaction.
            PostThreadMessageA(state.mainThread, hangUpMessage, 0,
                               reinterpret_cast<LPARAM>(conversation));
        }
        return reinterpret_cast<HDDEDATA>(state.options->refuse ? DDE_FNOTPROCESSED : DDE_FACK);
    default:
        return nullptr;
    }
}

BOOL WINAPI consoleControl(DWORD) {
    PostThreadMessageA(state.mainThread, WM_QUIT, 0, 0);
    return TRUE;
}

} // namespace

int serve(const StandInOptions& options, const PokeLog& log) {
    if (!options.root.empty()) {
        std::fputs("--root is for the Linux stand-in only\n", stderr);
        return 2;
    }
    state.options = &options;
    state.log = &log;
    state.mainThread = GetCurrentThreadId();
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, for WM_QUIT
    const UINT flags = APPCLASS_STANDARD | CBF_FAIL_EXECUTES | CBF_FAIL_REQUESTS |
                       CBF_FAIL_ADVISES | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
    if (DdeInitializeA(&state.instance, callback, flags, 0) != DMLERR_NO_ERROR) {
        std::fputs("DdeInitialize failed\n", stderr);
        return 1;
    }
    HSZ service = DdeCreateStringHandleA(state.instance, options.service.c_str(), CP_WINANSI);
    if (!DdeNameService(state.instance, service, nullptr, DNS_REGISTER)) {
        std::fprintf(stderr, "cannot register the service %s\n", options.service.c_str());
        DdeUninitialize(state.instance);
        return 1;
    }
    SetConsoleCtrlHandler(consoleControl, TRUE);
    std::fprintf(stderr, "varo-dde-standin: serving DDE service %s\n", options.service.c_str());
    log.ready();
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == hangUpMessage) {
            DdeDisconnect(reinterpret_cast<HCONV>(message.lParam));
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DdeNameService(state.instance, service, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(state.instance, service);
    DdeUninitialize(state.instance);
    return 0;
}

} // namespace varo::tools
