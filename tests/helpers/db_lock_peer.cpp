// Another station on a shared table, started by the engine's lock tests as a process of its own.
//   db_lock_peer probe <table> <result>: tries the lock of record 1, of record 3, the file lock
//     and an append, and writes "1" or "0" for each, one a line.
//   db_lock_peer append <table> <tag> <count> <result>: appends count records, retrying while
//     another station holds the header lock; record i gets the name <tag><i> (four digits) and
//     the number i. Then writes "done".
// The result file appears whole.
#include "platform/db_server.hpp"
#include "tests/helpers/write_whole.hpp"

#include <cstdio>
#include <string>

namespace {

using varo::platform::DbError;
using varo::platform::DbServer;

std::string probe(DbServer& table) {
    std::string result;
    const auto answer = [&](bool granted) { result += granted ? "1\n" : "0\n"; };
    answer(table.rlock(1));
    answer(table.rlock(3));
    answer(table.flock());
    try {
        table.append();
        answer(true);
    } catch (const DbError& error) {
        if (error.kind() != DbError::Kind::appendLock) {
            throw;
        }
        answer(false);
    }
    return result;
}

void appendRecords(DbServer& table, const std::string& tag, int count) {
    for (int i = 1; i <= count; ++i) {
        while (true) {
            try {
                table.append();
                break;
            } catch (const DbError& error) {
                if (!error.canDefault()) {
                    throw;
                }
            }
        }
        char name[16];
        std::snprintf(name, sizeof name, "%s%04d", tag.c_str(), i);
        table.fieldPut("NAME", std::string(name));
        table.fieldPut("ALTER", static_cast<double>(i % 1000));
        table.unlock(); // writes the record and releases it
    }
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "probe" && argc == 4) {
            DbServer table(argv[2]);
            return varo::test::writeWhole(argv[3], probe(table)) ? 0 : 1;
        }
        if (mode == "append" && argc == 6) {
            DbServer table(argv[2]);
            appendRecords(table, argv[3], std::stoi(argv[4]));
            table.close();
            return varo::test::writeWhole(argv[5], "done") ? 0 : 1;
        }
        return 2;
    } catch (const DbError& error) {
        std::fprintf(stderr, "db_lock_peer: %s\n", error.what());
        return 1;
    }
}
