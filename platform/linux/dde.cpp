#include "platform/dde.hpp"

#include "platform/linux/private_directory.hpp"
#include "platform/linux/socket_address.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varo::platform {

namespace {

// The internal result of a step that succeeded; failures are error types (0 and up).
constexpr int noFailure = -1;
// The internal result of a connection that the server closed before it sent any of its answer
// to this request: reported as serverDied unless the poke goes once more.
constexpr int closedUnanswered = -2;

using Deadline = std::chrono::steady_clock::time_point;

constexpr std::size_t longestReply = 16;

// Milliseconds left until the deadline, for poll(); 0 once it has passed.
int millisecondsLeft(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 60000));
}

// Waits until the descriptor is ready for the events or the deadline passes.
// Returns the events that came, 0 at the deadline.
short waitFor(int fd, short events, Deadline deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, millisecondsLeft(deadline));
        if (ready > 0) {
            return entry.revents;
        }
        if (ready == 0 && std::chrono::steady_clock::now() >= deadline) {
            return 0;
        }
        if (ready < 0 && errno != EINTR) {
            return POLLERR;
        }
    }
}

bool usableTopicOrItem(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) <= 0x20) {
            return false;
        }
    }
    return true;
}

// The socket is ours to talk to only when it is a socket of this user in a directory that no
// one else can write: a socket left there by someone else could read or answer our pokes.
int checkSocket(const std::string& directory, const linux_host::SocketAddress& address) {
    if (const int state = linux_host::checkPrivateDirectory(directory); state != 0) {
        return state == ENOENT ? ddeerror::noServer : ddeerror::systemError;
    }
    struct stat info {};
    if (::fstatat(address.directory(), address.name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? ddeerror::noServer : ddeerror::systemError;
    }
    if (!S_ISSOCK(info.st_mode) || !linux_host::madeByThisUser(info)) {
        return ddeerror::systemError;
    }
    return noFailure;
}

} // namespace

struct DdeClient::Conversation {
    int fd = -1;

    ~Conversation() { close(); }

    void close() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    // A kept connection that the server has closed (or on which it sent something unasked)
    // is of no use any more; the next poke connects anew.
    void dropWhenClosedByServer() {
        if (fd < 0) {
            return;
        }
        pollfd entry{fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&entry, 1, 0) != 0) {
            close();
        }
    }

    // Returns noFailure when connected, else the error type.
    int connect(std::string_view service) {
        const std::string directory = linux_host::privateDirectory("run/dde").string();
        const linux_host::SocketAddress address(directory, ansiToUtf8(lower(service)));
        if (const int refused = checkSocket(directory, address); refused != noFailure) {
            return refused;
        }
        if (address.error() != 0) {
            return ddeerror::systemError;
        }
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return ddeerror::systemError;
        }
        if (::connect(fd, address.get(), address.size()) == 0) {
            return noFailure;
        }
        const int error = errno;
        close();
        switch (error) {
        case ENOENT:
        case ECONNREFUSED:
            return ddeerror::noServer;
        case EAGAIN:
            return ddeerror::busy;
        default:
            return ddeerror::systemError;
        }
    }

    // Returns noFailure when all bytes went out, else the error type.
    int sendAll(std::string_view bytes, Deadline deadline) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent >= 0) {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
                continue;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE || errno == ECONNRESET) {
                return closedUnanswered;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return ddeerror::serverDied;
            }
            const short events = waitFor(fd, POLLOUT, deadline);
            if (events == 0) {
                return ddeerror::pokeTimeout;
            }
            if ((events & POLLOUT) == 0) {
                return (events & POLLHUP) != 0 ? closedUnanswered : ddeerror::serverDied;
            }
        }
        return noFailure;
    }

    // Reads the answer line; returns noFailure for ACK, else the error type.
    int readAnswer(Deadline deadline) {
        std::string answer;
        for (;;) {
            const short events = waitFor(fd, POLLIN, deadline);
            if (events == 0) {
                return ddeerror::pokeTimeout;
            }
            char buffer[longestReply];
            const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
                continue;
            }
            if (got <= 0) {
                const bool closed = got == 0 || errno == ECONNRESET;
                return closed && answer.empty() ? closedUnanswered : ddeerror::serverDied;
            }
            answer.append(buffer, static_cast<std::size_t>(got));
            const auto end = answer.find('\n');
            if (end == std::string::npos) {
                if (answer.size() >= longestReply) {
                    return ddeerror::systemError;
                }
                continue;
            }
            if (end + 1 != answer.size()) {
                return ddeerror::systemError; // more than one answer to one request
            }
            answer.pop_back();
            if (answer == "ACK") {
                return noFailure;
            }
            return answer == "NACK" ? ddeerror::notProcessed : ddeerror::systemError;
        }
    }

    // Connects when not connected, sends the request and reads the answer within the reply
    // time-out. Returns noFailure for ACK, else the error type or closedUnanswered.
    int exchange(std::string_view service, std::string_view request,
                 std::chrono::milliseconds replyTimeout) {
        if (fd < 0) {
            if (const int failure = connect(service); failure != noFailure) {
                return failure;
            }
        }
        const Deadline deadline = std::chrono::steady_clock::now() + replyTimeout;
        int failure = sendAll(request, deadline);
        if (failure == noFailure) {
            failure = readAnswer(deadline);
        }
        // A refusal is a complete answer and leaves the connection in step; after anything else
        // the state of the connection is unknown, so the next poke starts a fresh one.
        if (failure != noFailure && failure != ddeerror::notProcessed) {
            close();
        }
        return failure;
    }
};

DdeClient::DdeClient(std::string_view service, std::chrono::milliseconds replyTimeout)
    : service_(service), replyTimeout_(replyTimeout),
      conversation_(std::make_unique<Conversation>()) {}

DdeClient::~DdeClient() = default;

PokeResult DdeClient::poke(std::string_view topic, std::string_view item, std::string_view value) {
    if (!usableTopicOrItem(topic) || !usableTopicOrItem(item)) {
        return PokeResult::failure(ddeerror::invalidParameter);
    }
    Conversation& conversation = *conversation_;
    conversation.dropWhenClosedByServer();
    const bool kept = conversation.fd >= 0;
    std::string request = "POKE " + std::string(topic) + " " + std::string(item) + " " +
                          std::to_string(value.size()) + "\n";
    request += value;
    int failure = conversation.exchange(service_, request, replyTimeout_);
    if (failure == closedUnanswered && kept) {
        // A server may close the connection after each answer; when it did so just after its
        // last one, this request met the closed connection and was never read: it goes once more
        // on a new connection.
        failure = conversation.exchange(service_, request, replyTimeout_);
    }
    if (failure == noFailure) {
        return PokeResult::success();
    }
    return PokeResult::failure(failure == closedUnanswered ? ddeerror::serverDied : failure);
}

} // namespace varo::platform
