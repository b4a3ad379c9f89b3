// The engine's side of the interoperability test with Debian's dBASE libraries
// (dbf_interop.py starts it):
//   db_interop dump <table>: every record, deleted ones included, one a line:
//     <record> TAB <0|1 deleted> { TAB <field>=<value> }
//   db_interop apply <table> <changes>: each line of the changes file is "+" (append a record)
//     or a record number (go to it), then TAB-separated <field>=<value> to put; the table is
//     closed at the end.
// Values: character and memo fields as the hex of their bytes, numbers as shortest decimal
// text, dates as YYYYMMDD (empty for the empty date), logicals as T or F.
#include "platform/db_server.hpp"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using varo::platform::Date;
using varo::platform::DbServer;
using varo::platform::DbValue;

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

std::string unhex(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

std::string show(const DbValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return hex(*text);
    }
    if (const auto* number = std::get_if<double>(&value)) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *number);
        return std::string(buffer, result.ptr);
    }
    if (const auto* date = std::get_if<Date>(&value)) {
        if (date->empty()) {
            return "";
        }
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date->year(), date->month(),
                      date->day());
        return buffer;
    }
    return std::get<bool>(value) ? "T" : "F";
}

DbValue parse(char type, const std::string& text) {
    switch (type) {
    case 'N':
        return std::stod(text);
    case 'D':
        return text.empty()
                   ? Date{}
                   : Date::fromYmd(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                                   std::stoi(text.substr(6, 2)));
    case 'L':
        return text == "T";
    default:
        return unhex(text);
    }
}

void dump(DbServer& table) {
    for (std::uint32_t record = 1; record <= table.lastRec(); ++record) {
        table.goTo(record);
        std::cout << record << '\t' << (table.deleted() ? 1 : 0);
        for (int field = 1; field <= table.fieldCount(); ++field) {
            std::cout << '\t' << table.fieldInfo(field).name << '=' << show(table.fieldGet(field));
        }
        std::cout << '\n';
    }
}

void applyChanges(DbServer& table, std::istream& changes) {
    std::string line;
    while (std::getline(changes, line)) {
        std::istringstream parts(line);
        std::string part;
        std::getline(parts, part, '\t');
        if (part == "+") {
            table.append();
        } else {
            table.goTo(static_cast<std::uint32_t>(std::stoul(part)));
        }
        while (std::getline(parts, part, '\t')) {
            const auto equals = part.find('=');
            const std::string name = part.substr(0, equals);
            const char type = table.fieldInfo(table.fieldPos(name)).type;
            table.fieldPut(name, parse(type, part.substr(equals + 1)));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "dump" && argc == 3) {
            DbServer table(argv[2]);
            dump(table);
            return 0;
        }
        if (mode == "apply" && argc == 4) {
            DbServer table(argv[2]);
            std::ifstream changes(argv[3]);
            applyChanges(table, changes);
            table.close();
            return 0;
        }
        std::cerr << "usage: db_interop dump <table> | apply <table> <changes>\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "db_interop: " << error.what() << '\n';
        return 1;
    }
}
