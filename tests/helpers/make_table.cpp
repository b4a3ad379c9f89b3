// Makes an empty dBASE III table for the end-to-end tests and the demo, laid out as the engine's
// tests lay out theirs, and opens it with the table engine to be sure the programs can read it.
//   make_table <table, a Windows path> <NAME:TYPE:LENGTH>...   e.g. TEADR.DBF NAME:C:30 EMAIL1:C:60
#include "platform/db_server.hpp"
#include "platform/files.hpp"
#include "tests/db/table_bytes.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_table <table> <NAME:TYPE:LENGTH>...\n");
        return 2;
    }
    varo::test::TableSpec spec;
    for (int i = 2; i < argc; ++i) {
        const std::string field = argv[i];
        const auto first = field.find(':');
        const auto second = field.find(':', first + 1);
        if (first == std::string::npos || second != first + 2) {
            std::fprintf(stderr, "make_table: a field is NAME:TYPE:LENGTH, not %s\n", argv[i]);
            return 2;
        }
        spec.fields.push_back(
            {field.substr(0, first), field[first + 1], std::stoi(field.substr(second + 1))});
    }
    const std::string path = argv[1];
    varo::platform::File file = varo::platform::File::create(path);
    const std::string bytes = varo::test::tableBytes(spec);
    if (!file.isOpen() || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_table: cannot write %s\n", path.c_str());
        return 1;
    }
    file.close();
    try {
        varo::platform::DbServer table(path);
        return table.fieldCount() == static_cast<int>(spec.fields.size()) ? 0 : 1;
    } catch (const varo::platform::DbError& error) {
        std::fprintf(stderr, "make_table: %s\n", error.what());
        return 1;
    }
}
