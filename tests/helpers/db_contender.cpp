// Started by the data-server tests as a second station on the same table, in the test's
// current directory. Each run writes <marker>.ready when it holds what it was asked to hold (or
// is ready to append) and <marker>.done when it has let go and closed the table.
//
//   db_contender <table> <marker> hold-record <record> <milliseconds>
//   db_contender <table> <marker> hold-file <milliseconds>
//   db_contender <table> <marker> append <count> <tag>     (starts when <marker>.go exists)
//
// Appends go through DBSERV: each record gets NAME <tag><n>, NUMMER n and the memo NOTIZ
// "<tag><n> memo".
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/gui/headless.hpp"
#include "shared/db_serv.hpp"
#include "tests/helpers/write_whole.hpp"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace varo;

void mark(const std::string& name) {
    test::writeWhole(name, "x");
}

void pause(int milliseconds) {
    platform::clock().sleep(std::chrono::milliseconds(milliseconds));
}

int run(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    const std::string table = argv[1];
    const std::string marker = argv[2];
    const std::string mode = argv[3];
    if ((mode == "hold-record" && argc == 6) || (mode == "hold-file" && argc == 5)) {
        platform::DbServer server(table);
        const bool record = mode == "hold-record";
        if (record) {
            server.goTo(static_cast<std::uint32_t>(std::stoul(argv[4])));
        }
        if (!(record ? server.rlock() : server.flock())) {
            return 1;
        }
        mark(marker + ".ready");
        pause(std::stoi(argv[argc - 1]));
        server.close();
    } else if (mode == "append" && argc == 6) {
        const int count = std::stoi(argv[4]);
        const std::string tag = argv[5];
        shared::DbServ server(table);
        mark(marker + ".ready");
        while (!platform::fileExists(marker + ".go")) {
            pause(1);
        }
        for (int n = 1; n <= count; ++n) {
            if (!server.addRec(5)) {
                return 1;
            }
            server.fieldPut("NAME", tag + std::to_string(n));
            server.fieldPut("NUMMER", static_cast<double>(n));
            server.fieldPut("NOTIZ", tag + std::to_string(n) + " memo");
            server.commit();
            server.unlock();
        }
        server.close();
    } else {
        return 2;
    }
    mark(marker + ".done");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Messages go to the console; no window system is needed.
    platform::gui::headless::ConsoleOperator console;
    platform::gui::headless::BackendScope backend(console);
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "db_contender: %s\n", failure.what());
        return 1;
    } catch (...) { // the error handler's end of the program, or a break
        std::fprintf(stderr, "db_contender: runtime error\n");
        return 1;
    }
}
