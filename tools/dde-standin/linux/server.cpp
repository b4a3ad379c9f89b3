// The Linux side: listens on $VARO_WINROOT/run/dde/<service in lower case> and answers the
// poke requests of the DDE client ("POKE <topic> <item> <n>" LF, n bytes; "ACK" or "NACK" LF).
#include "tools/dde-standin/standin.hpp"

#include "platform/linux/socket_address.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/text.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace varo::tools {

namespace {

constexpr std::size_t longestRequestLine = 512;
constexpr std::size_t largestValue = 1 << 20;

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = requestStop; // no SA_RESTART: poll() returns at once
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

// Sleeps for the delay unless a stop is requested meanwhile.
void pause(std::chrono::milliseconds delay) {
    const auto until = std::chrono::steady_clock::now() + delay;
    while (!stopRequested) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        ::poll(nullptr, 0, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
}

struct Connection {
    int fd;
    int number;
    std::string pending;
};

struct Request {
    std::string topic;
    std::string item;
    std::string value;
};

enum class Parse { incomplete, complete, malformed };

// Takes one complete request off the front of the pending bytes.
Parse takeRequest(std::string& pending, Request& request) {
    const auto lineEnd = pending.find('\n');
    if (lineEnd == std::string::npos) {
        return pending.size() > longestRequestLine ? Parse::malformed : Parse::incomplete;
    }
    std::istringstream line(pending.substr(0, lineEnd));
    std::string verb;
    std::string count;
    std::string extra;
    if (!(line >> verb >> request.topic >> request.item >> count) || (line >> extra) ||
        verb != "POKE" || count.empty() || count.find_first_not_of("0123456789") != count.npos ||
        count.size() > 7) {
        return Parse::malformed;
    }
    const std::size_t size = std::stoul(count);
    if (size > largestValue) {
        return Parse::malformed;
    }
    if (pending.size() < lineEnd + 1 + size) {
        return Parse::incomplete;
    }
    request.value = pending.substr(lineEnd + 1, size);
    pending.erase(0, lineEnd + 1 + size);
    return Parse::complete;
}

class Server {
  public:
    Server(const StandInOptions& options, const PokeLog& log) : options_(options), log_(log) {}

    ~Server() {
        for (const Connection& connection : connections_) {
            ::close(connection.fd);
        }
        if (listener_ >= 0) {
            ::close(listener_);
            ::unlink(path_.c_str());
        }
    }

    bool listen() {
        const std::string directory = platform::linux_host::privateDirectory("run/dde").string();
        const std::string name = platform::ansiToUtf8(platform::lower(options_.service));
        path_ = directory + "/" + name;
        // A deep root makes the path too long for a socket address; the address then names the
        // directory by a descriptor, as the client does.
        const platform::linux_host::SocketAddress address(directory, name);
        if (address.error() != 0) {
            std::fprintf(stderr, "cannot listen on %s: %s\n", path_.c_str(),
                         std::strerror(address.error()));
            return false;
        }
        if (!clearStaleSocket(address)) {
            return false;
        }
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0 || ::bind(listener_, address.get(), address.size()) != 0 ||
            ::listen(listener_, 16) != 0) {
            std::fprintf(stderr, "cannot listen on %s: %s\n", path_.c_str(), std::strerror(errno));
            if (listener_ >= 0) {
                ::close(listener_);
                listener_ = -1;
            }
            return false;
        }
        return true;
    }

    const std::string& socketPath() const { return path_; }

    void run() {
        while (!stopRequested) {
            std::vector<pollfd> watched{{listener_, POLLIN, 0}};
            for (const Connection& connection : connections_) {
                watched.push_back({connection.fd, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), 250) <= 0) {
                continue;
            }
            if (watched[0].revents & POLLIN) {
                accept();
            }
            for (std::size_t i = watched.size() - 1; i >= 1; --i) {
                if (watched[i].revents != 0 && !serve(connections_[i - 1])) {
                    end(i - 1);
                }
            }
        }
    }

  private:
    // A socket left behind by a server that died is removed; a live one means that another
    // server holds the service.
    bool clearStaleSocket(const platform::linux_host::SocketAddress& address) {
        struct stat info {};
        if (::lstat(path_.c_str(), &info) != 0) {
            return true;
        }
        if (!S_ISSOCK(info.st_mode)) {
            std::fprintf(stderr, "%s exists and is not a socket\n", path_.c_str());
            return false;
        }
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool alive = ::connect(probe, address.get(), address.size()) == 0;
        ::close(probe);
        if (alive) {
            std::fprintf(stderr, "another server already serves %s\n", path_.c_str());
            return false;
        }
        ::unlink(path_.c_str());
        return true;
    }

    void accept() {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            connections_.push_back({fd, ++conversations_, {}});
        }
    }

    // Reads what came and answers every complete request; false when the connection ends.
    bool serve(Connection& connection) {
        char buffer[4096];
        const ssize_t got = ::recv(connection.fd, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return got < 0 && errno == EINTR;
        }
        connection.pending.append(buffer, static_cast<std::size_t>(got));
        Request request;
        for (;;) {
            const Parse parsed = takeRequest(connection.pending, request);
            if (parsed == Parse::incomplete) {
                return true;
            }
            if (parsed == Parse::malformed) {
                std::fprintf(stderr, "conversation %d: malformed request\n", connection.number);
                return false;
            }
            log_.poke(connection.number, request.topic, request.item, request.value);
            pause(options_.delay);
            const char* answer = options_.refuse ? "NACK\n" : "ACK\n";
            if (::send(connection.fd, answer, std::strlen(answer), MSG_NOSIGNAL) < 0 ||
                options_.hangUp) {
                return false;
            }
        }
    }

    void end(std::size_t index) {
        ::close(connections_[index].fd);
        log_.ended(connections_[index].number);
        connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    const StandInOptions& options_;
    const PokeLog& log_;
    std::string path_;
    int listener_ = -1;
    int conversations_ = 0;
    std::vector<Connection> connections_;
};

} // namespace

int serve(const StandInOptions& options, const PokeLog& log) {
    if (!options.root.empty()) {
        ::setenv("VARO_WINROOT", options.root.c_str(), 1);
    }
    installSignalHandlers();
    Server server(options, log);
    if (!server.listen()) {
        return 1;
    }
    std::fprintf(stderr, "varo-dde-standin: serving DDE service %s at %s\n",
                 options.service.c_str(), server.socketPath().c_str());
    log.ready();
    server.run();
    return 0;
}

} // namespace varo::tools
