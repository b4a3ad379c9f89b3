// How fast records go through the converter's data server: records read and written per second
// through DBSERV (Windows-1252 text, code page 850 in the table) on a table of 100,000 records,
// beside the engine alone (bytes as stored), and the same reads and writes through Debian's
// python3-dbf (dbf_peer_bench.py, run with /usr/bin/python3) on a copy of the same table.
// Each figure is the best of three runs. Prints a small table; run by hand, never by CTest.
#include "platform/db_server.hpp"
#include "platform/gui/headless.hpp"
#include "shared/db_serv.hpp"
#include "tests/db/table_bytes.hpp"
#include "tests/support/test_support.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace varo;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int recordCount = 100'000;

// NAME C(30) with an umlaut, ORT C(20), NUMMER N(8), DATUM D.
test::TableSpec benchTable() {
    test::TableSpec spec;
    spec.fields = {{"NAME", 'C', 30}, {"ORT", 'C', 20}, {"NUMMER", 'N', 8}, {"DATUM", 'D', 8}};
    spec.records.reserve(recordCount);
    for (int n = 1; n <= recordCount; ++n) {
        spec.records.push_back(test::padded("M\x81ller " + std::to_string(n), 30) +
                               test::padded("K\x94ln", 20) +
                               test::rightAligned(std::to_string(n), 8) + "20100117");
    }
    return spec;
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Records per second of the best of three runs.
double bestRate(const std::function<void()>& run) {
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::max(best, recordCount / seconds);
    }
    return best;
}

// Reads every field of every record, from the first to the end of file.
template <class Server> void readAll(Server& server) {
    std::size_t bytes = 0;
    server.goTop();
    while (!server.eof()) {
        for (int field = 1; field <= 4; ++field) {
            const platform::DbValue value = server.fieldGet(field);
            bytes += std::holds_alternative<std::string>(value)
                         ? std::get<std::string>(value).size()
                         : 1;
        }
        server.skip(1);
    }
    if (bytes == 0) {
        throw std::runtime_error("nothing read");
    }
}

// Writes a new NAME (with an umlaut) and NUMMER into every record.
template <class Server> void writeAll(Server& server) {
    server.goTop();
    int n = 0;
    while (!server.eof()) {
        ++n;
        server.fieldPut(1, std::string("Schr\xF6") + "der " + std::to_string(n));
        server.fieldPut(3, static_cast<double>(n));
        server.skip(1);
    }
    server.commit();
}

int benchmark(const char* pythonPeer) {
    test::ScratchWorld world;
    platform::gui::headless::ConsoleOperator console;
    platform::gui::headless::BackendScope backend(console);
    const std::string table = test::tableBytes(benchTable());
    writeFile(world.hostPath() / "BENCH.DBF", table);
    writeFile(world.hostPath() / "PEER.DBF", table);
    const std::string path = world.windowsPath() + "BENCH.DBF";

    double dbServRead = 0;
    double dbServWrite = 0;
    {
        shared::DbServ server(path);
        dbServRead = bestRate([&] { readAll(server); });
        dbServWrite = bestRate([&] { writeAll(server); });
        server.close();
    }
    platform::DbServer engine(path);
    const double engineRead = bestRate([&] { readAll(engine); });
    const double engineWrite = bestRate([&] { writeAll(engine); });
    engine.close();

    std::printf("Records per second on a table of %d records (best of 3 runs):\n", recordCount);
    std::printf("  %-34s %12s %12s\n", "", "read", "written");
    std::printf("  %-34s %12.0f %12.0f\n", "DBSERV (code-page conversion)", dbServRead,
                dbServWrite);
    std::printf("  %-34s %12.0f %12.0f\n", "engine alone (bytes as stored)", engineRead,
                engineWrite);
    std::fflush(stdout);
    const std::string command = std::string("/usr/bin/python3 ") + pythonPeer + " " +
                                (world.hostPath() / "PEER.DBF").string();
    return std::system(command.c_str()) == 0 ? 0 : 1;
}

} // namespace

int main() {
    try {
        return benchmark(DBF_PEER_SCRIPT);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "db_serv_bench: %s\n", error.what());
        return 1;
    }
}
