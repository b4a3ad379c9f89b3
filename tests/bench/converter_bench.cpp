// The whole converter as it runs: wvaroserial AUTOSTART in a scratch Windows root reads
// telegrams from a pseudo-terminal on Com2 and pokes them to a DDE server that this program
// serves itself. Reports, at full speed and paced at 9600, 128000 and 256000 baud (the default
// and the two highest line speeds the converter accepts), the telegrams per second
// forwarded, those lost, refused at the full receive ring (the converter's own log lines) or
// doubled, and the latency from the CR written to the poke taken (median and 99th percentile);
// then the converter's processor time and wake-ups while idle and its peak memory. Prints a
// small table; run by hand, never by CTest.
#include "tests/support/port_pair.hpp"
#include "tests/support/test_support.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The suite as an installation has it: VARO.INI, the data directory with KONST.DBF (a dBASE
// III header without fields or records: enough for the existence check) and WIN.INI.
void createSuite(const fs::path& root) {
    fs::create_directories(root / "dosdevices");
    if (!fs::is_symlink(root / "dosdevices" / "c:")) {
        fs::create_directory_symlink("../drive_c", root / "dosdevices" / "c:");
    }
    fs::create_directories(root / "drive_c/varo/log");
    fs::create_directories(root / "drive_c/varo/tmp");
    writeFile(root / "drive_c/varo/VARO.INI",
              "[Directories]\r\nDBFDirectory=C:\\VARO\\DATEN\\\r\nLogDirectory=C:\\VARO\\LOG\\\r\n"
              "TMPDirectory=C:\\VARO\\TMP\\\r\nELSDirectory=\r\n");
    writeFile(root / "drive_c/varo/daten/KONST.DBF",
              std::string("\x03\x7e\x0c\x11\x00\x00\x00\x00\x21\x00\x01\x00\x00\x00\x00\x00"
                          "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                          "\x0d\x1a",
                          34));
    writeFile(root / "drive_c/windows/win.ini", "[VARO]\r\nDirectory=C:\\VARO\r\n");
}

// The main program's DDE service "Varo" on its Unix socket: answers every poke with ACK and
// notes when each value of item Data arrived.
class DdeServer {
  public:
    explicit DdeServer(const fs::path& root) {
        const fs::path dir = root / "run" / "dde";
        fs::create_directories(dir);
        fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
        const std::string path = (dir / "varo").string();
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (listener_ < 0 || path.size() >= sizeof(address.sun_path)) {
            throw std::runtime_error("no socket for the DDE server");
        }
        path.copy(address.sun_path, path.size());
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 8) != 0) {
            throw std::runtime_error("the DDE socket cannot listen at " + path);
        }
        acceptor_ = std::thread([this] { acceptConnections(); });
    }

    ~DdeServer() {
        stop_ = true;
        acceptor_.join();
        for (std::thread& connection : connections_) {
            connection.join();
        }
        ::close(listener_);
    }

    DdeServer(const DdeServer&) = delete;
    DdeServer& operator=(const DdeServer&) = delete;

    struct Arrivals {
        std::map<std::string, Clock::time_point> first; // value -> first arrival
        long doubled = 0;
    };

    template <typename Function> auto withArrivals(Function function) {
        std::lock_guard lock(mutex_);
        return function(arrivals_);
    }

  private:
    void acceptConnections() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 100) > 0) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    connections_.emplace_back([this, fd] { serve(fd); });
                }
            }
        }
    }

    void serve(int fd) {
        std::string pending;
        char buffer[4096];
        while (!stop_) {
            pollfd waiting{fd, POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0) {
                continue;
            }
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            while (takeRequest(pending, fd)) {
            }
        }
        ::close(fd);
    }

    // One whole request "POKE <topic> <item> <n>" LF + n bytes off the front of `pending`,
    // answered; false while it is not complete yet.
    bool takeRequest(std::string& pending, int fd) {
        const std::size_t end = pending.find('\n');
        if (end == std::string::npos) {
            return false;
        }
        std::istringstream header(pending.substr(0, end));
        std::string verb, topic, item;
        std::size_t length = 0;
        header >> verb >> topic >> item >> length;
        if (pending.size() < end + 1 + length) {
            return false;
        }
        const std::string value = pending.substr(end + 1, length);
        const Clock::time_point arrival = Clock::now();
        pending.erase(0, end + 1 + length);
        if (item == "Data") {
            std::lock_guard lock(mutex_);
            if (!arrivals_.first.emplace(value, arrival).second) {
                ++arrivals_.doubled;
            }
        }
        const char ack[] = "ACK\n";
        return ::write(fd, ack, sizeof ack - 1) == static_cast<ssize_t>(sizeof ack - 1);
    }

    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    std::mutex mutex_;
    Arrivals arrivals_;
};

// wvaroserial AUTOSTART in the suite directory, its console output to a file.
class Converter {
  public:
    Converter(const fs::path& directory, const fs::path& output) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0) {
            throw std::runtime_error("cannot write " + output.string());
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
            if (::chdir(directory.c_str()) == 0) {
                ::execl(WVAROSERIAL_PATH, WVAROSERIAL_PATH, "AUTOSTART", nullptr);
            }
            ::_exit(127);
        }
        ::close(out);
        if (pid_ < 0) {
            throw std::runtime_error("cannot start the converter");
        }
    }

    ~Converter() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    pid_t pid() const { return pid_; }

    // SIGTERM, then up to 5 s for the orderly end; the exit status, or -1 when it had to be killed.
    int terminate() {
        ::kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + 5s;
        int status = 0;
        while (Clock::now() < deadline) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
};

// Processor time of a process's threads so far, in seconds: the scheduler's own count in
// nanoseconds (the clock ticks of /proc/<pid>/stat are too coarse for an idle program).
double processorSeconds(pid_t pid) {
    unsigned long long nanoseconds = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::istringstream schedstat(readFile(task.path() / "schedstat"));
        unsigned long long onCpu = 0;
        schedstat >> onCpu;
        nanoseconds += onCpu;
    }
    return static_cast<double>(nanoseconds) / 1e9;
}

// Times a process's threads went to sleep and woke again so far (voluntary context switches).
long long wakeUps(pid_t pid) {
    long long count = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::istringstream status(readFile(task.path() / "status"));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                count += std::stoll(line.substr(line.find(':') + 1));
            }
        }
    }
    return count;
}

std::string peakMemory(pid_t pid) {
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            const std::size_t start = line.find_first_not_of(" \t", 6);
            return line.substr(start);
        }
    }
    return "unknown";
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

struct Figures {
    int sent = 0;
    long forwarded = 0;
    long lost = 0;
    long refused = 0;
    long doubled = 0;
    double perSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
};

class Line {
  public:
    explicit Line(const fs::path& end) : fd_(::open(end.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (fd_ < 0) {
            throw std::runtime_error("cannot open the decoder's end " + end.string());
        }
    }
    ~Line() { ::close(fd_); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Writes the telegram and its CR; the time the CR went into the line.
    Clock::time_point send(const std::string& telegram) {
        const std::string bytes = telegram + "\r";
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (written < 0 && errno != EINTR) {
                throw std::runtime_error("the line takes no more bytes");
            }
            done += written > 0 ? static_cast<std::size_t>(written) : 0;
        }
        return Clock::now();
    }

  private:
    int fd_;
};

// The packets the converter refused so far because its receive ring was full: the lines it
// logged for them.
long refusals(const fs::path& log) {
    const std::string content = readFile(log);
    long count = 0;
    for (std::size_t at = content.find("Empfangspuffer voll"); at != std::string::npos;
         at = content.find("Empfangspuffer voll", at + 1)) {
        ++count;
    }
    return count;
}

// Sends `count` distinct telegrams (`first`, `first`+1, ...), at full speed or one every
// `spacing`, and waits (bounded) until all are poked or none has come for 5 s.
Figures run(Line& line, DdeServer& server, const fs::path& log, long first, int count,
            Clock::duration spacing) {
    const long doubledBefore = server.withArrivals([](auto& a) { return a.doubled; });
    const long refusedBefore = refusals(log);
    std::vector<std::pair<std::string, Clock::time_point>> sent;
    sent.reserve(static_cast<std::size_t>(count));
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (spacing > Clock::duration::zero()) {
            std::this_thread::sleep_until(start + i * spacing);
        }
        const std::string telegram = std::to_string(first + i);
        sent.emplace_back(telegram, line.send(telegram));
    }
    const auto arrivedCount = [&] {
        return server.withArrivals([&](auto& a) {
            long n = 0;
            for (const auto& [telegram, time] : sent) {
                n += a.first.count(telegram) > 0 ? 1 : 0;
            }
            return n;
        });
    };
    long arrived = arrivedCount();
    Clock::time_point lastProgress = Clock::now();
    while (arrived < count && Clock::now() - lastProgress < 5s) {
        std::this_thread::sleep_for(50ms);
        if (const long now = arrivedCount(); now != arrived) {
            arrived = now;
            lastProgress = Clock::now();
        }
    }
    Figures figures;
    figures.sent = count;
    std::vector<double> latencies;
    Clock::time_point lastArrival = start;
    server.withArrivals([&](auto& a) {
        for (const auto& [telegram, written] : sent) {
            if (const auto found = a.first.find(telegram); found != a.first.end()) {
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(found->second - written).count());
                lastArrival = std::max(lastArrival, found->second);
            }
        }
        figures.doubled = a.doubled - doubledBefore;
        return 0;
    });
    figures.forwarded = static_cast<long>(latencies.size());
    figures.lost = count - figures.forwarded;
    figures.refused = refusals(log) - refusedBefore;
    const double seconds = std::chrono::duration<double>(lastArrival - start).count();
    figures.perSecond = seconds > 0 ? static_cast<double>(figures.forwarded) / seconds : 0;
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        figures.medianMs = latencies[latencies.size() / 2];
        figures.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    return figures;
}

void printRow(const std::string& name, const Figures& f) {
    std::printf("%-24s %6d %9ld %5ld %7ld %7ld %12.1f %10.2f %10.2f\n", name.c_str(), f.sent,
                f.forwarded, f.lost, f.refused, f.doubled, f.perSecond, f.medianMs, f.p99Ms);
}

// Telegrams paced as a line of this speed carries them, for about `seconds`: a telegram of 7
// digits and CR is 8 bytes, a byte 10 bits on the line (start, 8 data, stop).
Figures paced(Line& line, DdeServer& server, const fs::path& log, long first, int baud,
              double seconds) {
    const double bytesPerSecond = baud / 10.0;
    const double telegramsPerSecond = bytesPerSecond / 8.0;
    const auto spacing = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / telegramsPerSecond));
    return run(line, server, log, first, static_cast<int>(telegramsPerSecond * seconds), spacing);
}

int benchmark() {
    varo::test::ScratchWorld world;
    const fs::path root = world.hostPath();
    createSuite(root);
    varo::test::PortPair pair;
    if (!pair.available()) {
        throw std::runtime_error(pair.unavailableReason());
    }
    // The converter reads Com2: link it to the pair's near end; the decoder writes the far end.
    const fs::path devices = root / "dosdevices";
    auto lower = [](std::string name) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return name;
    };
    fs::create_symlink(fs::read_symlink(devices / lower(pair.nearName())), devices / "com2");
    Line line(fs::read_symlink(devices / lower(pair.farName())));
    DdeServer server(root);
    Converter converter(root / "drive_c/varo", root / "converter.out");

    const fs::path log = root / "drive_c/varo/log/FMSLOG.TXT";
    if (!waitFor([&] { return readFile(log).find("L O G I N") != std::string::npos; }, 20s)) {
        throw std::runtime_error("the converter did not log in");
    }
    // The port opens a little after the login: probe until a telegram comes through.
    const auto anyPoke = [&] {
        return server.withArrivals([](auto& a) { return !a.first.empty(); });
    };
    long probe = 9000000;
    const bool operating = waitFor(
        [&] {
            line.send(std::to_string(++probe));
            std::this_thread::sleep_for(200ms);
            return anyPoke();
        },
        20s);
    if (!operating) {
        throw std::runtime_error("no telegram came through: " + readFile(root / "converter.out"));
    }

    std::printf("%-24s %6s %9s %5s %7s %7s %12s %10s %10s\n", "run", "sent", "forwarded", "lost",
                "refused", "doubled", "telegrams/s", "median ms", "p99 ms");
    // A burst that fits the receive ring (999 packets), and one five times as long that
    // shows what a longer burst at full speed loses.
    printRow("full speed, burst 900",
             run(line, server, log, 1000000, 900, Clock::duration::zero()));
    printRow("full speed, burst 5000",
             run(line, server, log, 1100000, 5000, Clock::duration::zero()));
    // Eight seconds of each speed: several timer runs and the gaps between them.
    long first = 2000000;
    for (const int baud : {9600, 128000, 256000}) {
        printRow(std::to_string(baud) + " baud (" + std::to_string(baud / 10) + " B/s)",
                 paced(line, server, log, first, baud, 8));
        first += 1000000;
    }

    std::this_thread::sleep_for(1s);
    const double idleSeconds = 10;
    const double before = processorSeconds(converter.pid());
    const long long wakeUpsBefore = wakeUps(converter.pid());
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const double idle = processorSeconds(converter.pid()) - before;
    const long long idleWakeUps = wakeUps(converter.pid()) - wakeUpsBefore;
    std::printf("\nidle processor time over %.0f s: %.3f %%\n", idleSeconds,
                100.0 * idle / idleSeconds);
    std::printf("idle wake-ups per second: %.1f\n", static_cast<double>(idleWakeUps) / idleSeconds);
    std::printf("peak memory (VmHWM): %s\n", peakMemory(converter.pid()).c_str());
    const int status = converter.terminate();
    std::printf("exit after SIGTERM: %d\n", status);
    return status == 0 ? 0 : 1;
}

} // namespace

int main() {
    try {
        return benchmark();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "converter_bench: %s\n", error.what());
        return 1;
    }
}
