// Tables come from the network share, written by other programs: any bytes as a table and its
// memo file must open or be refused with DbError, and every record and field must read (or
// fail with DbError) without a read outside the files; a write back must not break either.
// The first byte chooses between the bytes as they come and a table whose header the next bytes
// describe (field count, types, lengths, record count), so that the records and memos behind a
// sound header are reached as well; two more bytes say where the memo file begins.
#include "platform/db_server.hpp"
#include "tests/fuzz/scratch_root.hpp"

#include <cstdint>
#include <fstream>
#include <string>

namespace {
void writeFile(const char* name, std::string_view bytes) {
    std::ofstream out(varo::fuzz::scratchRoot() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using varo::platform::DbError;
using varo::platform::DbServer;

void readAllFields(DbServer& table) {
    for (int field = 1; field <= table.fieldCount(); ++field) {
        try {
            (void)table.fieldGet(field);
        } catch (const DbError&) {
        }
    }
}

void walk(DbServer& table) {
    for (table.goTop(); !table.eof(); table.skip()) {
        readAllFields(table);
        (void)table.deleted();
    }
    for (table.goBottom(); !table.bof() && !table.eof(); table.skip(-1)) {
        readAllFields(table);
    }
    table.setOrder(table.fieldInfo(1).name);
    try {
        (void)table.seek(std::string("A"));
    } catch (const DbError&) { // a key of another type than the field's
    }
}

void writeBack(DbServer& table) {
    table.goTop();
    if (table.eof()) {
        return;
    }
    for (int field = 1; field <= table.fieldCount(); ++field) {
        try {
            table.fieldPut(field, table.fieldGet(field));
        } catch (const DbError&) {
        }
    }
    table.append();
    table.commit();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    varo::fuzz::useScratchRoot("table");
    return 0;
}

namespace {
// A dBASE III header made from the input: up to four fields of the five types.
std::string describedHeader(std::string_view& input) {
    const auto take = [&]() -> unsigned {
        if (input.empty()) {
            return 0;
        }
        const auto byte = static_cast<unsigned char>(input.front());
        input.remove_prefix(1);
        return byte;
    };
    const unsigned fields = 1 + take() % 4;
    const unsigned count = take() % 16;
    std::string header(32, '\0');
    std::string descriptors;
    unsigned recordLength = 1;
    for (unsigned i = 0; i < fields; ++i) {
        std::string descriptor(32, '\0');
        descriptor[0] = 'F';
        descriptor[1] = static_cast<char>('0' + i);
        const char type = "CNDLM"[take() % 5];
        unsigned length = type == 'D' ? 8 : type == 'L' ? 1 : type == 'M' ? 10 : 1 + take() % 20;
        descriptor[11] = type;
        descriptor[16] = static_cast<char>(length);
        descriptor[17] = type == 'N' ? static_cast<char>(take() % length) : '\0';
        recordLength += length;
        descriptors += descriptor;
    }
    const unsigned headerLength = 32 + 32 * fields + 1;
    header[0] = '\x83';
    header[4] = static_cast<char>(count);
    header[8] = static_cast<char>(headerLength & 0xFF);
    header[9] = static_cast<char>(headerLength >> 8);
    header[10] = static_cast<char>(recordLength & 0xFF);
    header[11] = static_cast<char>(recordLength >> 8);
    return header + descriptors + '\x0D';
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
    const std::string header = data[0] % 2 == 0 ? describedHeader(input) : std::string();
    const std::size_t split = (data[1] | data[2] << 8) % (input.size() + 1);
    writeFile("T.DBF", header + std::string(input.substr(0, split)));
    writeFile("T.DBT", input.substr(split));
    try {
        DbServer table("T.DBF");
        walk(table);
        writeBack(table);
        table.close();
    } catch (const DbError&) {
    }
    return 0;
}
