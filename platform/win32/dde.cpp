#include "platform/dde.hpp"

#include <windows.h>

#include <dde.h>
#include <ddeml.h>

namespace varo::platform {

namespace {

// The internal result of a step that succeeded; failures are error types (0 and up).
constexpr int noFailure = -1;

HDDEDATA CALLBACK ignoreNotifications(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    return nullptr;
}

class StringHandle {
  public:
    StringHandle(DWORD instance, std::string_view text)
        : instance_(instance),
          handle_(DdeCreateStringHandleA(instance, std::string(text).c_str(), CP_WINANSI)) {}
    ~StringHandle() {
        if (handle_) {
            DdeFreeStringHandle(instance_, handle_);
        }
    }
    StringHandle(const StringHandle&) = delete;
    StringHandle& operator=(const StringHandle&) = delete;
    HSZ get() const { return handle_; }

  private:
    DWORD instance_;
    HSZ handle_;
};

} // namespace

// A DDEML client instance with at most one open conversation (with the topic of the last poke).
// A conversation that the server ended or that broke is dropped together with the instance:
// DDEML keeps a conversation that the server terminated until it is disconnected, and will not
// open a second one with the same service and topic meanwhile; a fresh instance is the sure way
// back.
struct DdeClient::Conversation {
    DWORD instance = 0;
    HCONV conversation = nullptr;
    std::string topic;
    bool keptFromBefore = false; // the last open() found the conversation of an earlier poke

    ~Conversation() { reset(); }

    void reset() {
        if (instance != 0) {
            DdeUninitialize(instance);
        }
        instance = 0;
        conversation = nullptr;
        topic.clear();
    }

    // Returns noFailure when ready, else the error type.
    int initialise() {
        if (instance != 0) {
            return noFailure;
        }
        const UINT result = DdeInitializeA(&instance, ignoreNotifications,
                                           APPCMD_CLIENTONLY | CBF_SKIP_ALLNOTIFICATIONS, 0);
        if (result != DMLERR_NO_ERROR) {
            instance = 0;
            return static_cast<int>(result);
        }
        return noFailure;
    }

    // Lets DDEML see what the server posted to the conversation meanwhile (an end of the
    // conversation), then tells whether the conversation can still carry a poke.
    bool stillOpen() const {
        CONVINFO info{};
        info.cb = sizeof(info);
        if (!DdeQueryConvInfo(conversation, QID_SYNC, &info)) {
            return false;
        }
        MSG message;
        while (PeekMessageA(&message, info.hwnd, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
        return DdeQueryConvInfo(conversation, QID_SYNC, &info) &&
               (info.wStatus & ST_CONNECTED) != 0 && IsWindow(info.hwndPartner);
    }

    // Returns noFailure when a conversation with the topic is open, else the error type.
    int open(std::string_view service, std::string_view wantedTopic) {
        if (conversation != nullptr && (topic != wantedTopic || !stillOpen())) {
            reset();
        }
        keptFromBefore = conversation != nullptr;
        if (conversation != nullptr) {
            return noFailure;
        }
        if (const int failure = initialise(); failure != noFailure) {
            return failure;
        }
        const StringHandle serviceName(instance, service);
        const StringHandle topicName(instance, wantedTopic);
        conversation = DdeConnect(instance, serviceName.get(), topicName.get(), nullptr);
        if (conversation == nullptr) {
            const UINT error = DdeGetLastError(instance);
            return error == DMLERR_NO_ERROR || error == DMLERR_NO_CONV_ESTABLISHED
                       ? ddeerror::noServer
                       : static_cast<int>(error);
        }
        topic = wantedTopic;
        return noFailure;
    }

    int transfer(std::string_view item, std::string_view value,
                 std::chrono::milliseconds replyTimeout);
};

// Returns noFailure when the server took the value, else the error type. Wine's DDEML reports a
// refused poke as done; the acknowledgement flags that come with the result tell the truth there
// and on Windows alike.
int DdeClient::Conversation::transfer(std::string_view item, std::string_view value,
                                      std::chrono::milliseconds replyTimeout) {
    const StringHandle itemName(instance, item);
    std::string text(value);
    text += '\0'; // CF_TEXT is a NUL-terminated text
    DWORD flags = 0;
    const HDDEDATA done = DdeClientTransaction(
        reinterpret_cast<LPBYTE>(text.data()), static_cast<DWORD>(text.size()), conversation,
        itemName.get(), CF_TEXT, XTYP_POKE, static_cast<DWORD>(replyTimeout.count()), &flags);
    if (done != nullptr) {
        if ((flags & DDE_FACK) != 0) {
            return noFailure;
        }
        return (flags & DDE_FBUSY) != 0 ? ddeerror::busy : ddeerror::notProcessed;
    }
    const UINT error = DdeGetLastError(instance);
    return error == DMLERR_NO_ERROR ? ddeerror::serverDied : static_cast<int>(error);
}

DdeClient::DdeClient(std::string_view service, std::chrono::milliseconds replyTimeout)
    : service_(service), replyTimeout_(replyTimeout),
      conversation_(std::make_unique<Conversation>()) {}

DdeClient::~DdeClient() = default;

// DDEML's ways of saying that the conversation was gone when the poke came to it: the server
// ended it after its last answer.
bool conversationGone(int failure) {
    return failure == DMLERR_NO_CONV_ESTABLISHED || failure == DMLERR_POSTMSG_FAILED ||
           failure == DMLERR_SERVER_DIED;
}

PokeResult DdeClient::poke(std::string_view topic, std::string_view item, std::string_view value) {
    Conversation& conversation = *conversation_;
    int failure = conversation.open(service_, topic);
    const bool kept = failure == noFailure && conversation.keptFromBefore;
    if (failure == noFailure) {
        failure = conversation.transfer(item, value, replyTimeout_);
    }
    if (kept && conversationGone(failure)) {
        // A server may end the conversation after each answer; when it did so just after its last
        // one, the end had not yet arrived when this poke began: it goes once more on a new
        // conversation.
        conversation.reset();
        failure = conversation.open(service_, topic);
        if (failure == noFailure) {
            failure = conversation.transfer(item, value, replyTimeout_);
        }
    }
    if (failure == noFailure) {
        return PokeResult::success();
    }
    // After a refusal or a busy server the conversation is in step. After a time-out it is kept
    // too: ending it would wait for the server that does not answer, and its late answer is
    // dropped before the next poke. A poke made while another one waits (from a window event)
    // must leave the other's conversation alone. Anything else ends the conversation.
    if (failure != ddeerror::notProcessed && failure != ddeerror::busy &&
        failure != ddeerror::pokeTimeout && failure != DMLERR_REENTRANCY) {
        conversation.reset();
    }
    return PokeResult::failure(failure);
}

} // namespace varo::platform
