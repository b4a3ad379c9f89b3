#pragma once
// A scratch world with the table PERSON.DBF and its memo file: four records, the second one
// deleted.
#include "platform/db_server.hpp"
#include "tests/db/table_bytes.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::test {

inline TableSpec personTable() {
    TableSpec spec;
    spec.fields = {{"NAME", 'C', 10},  {"ALTER", 'N', 3}, {"BETRAG", 'N', 7, 2},
                   {"GEBDAT", 'D', 8}, {"AKTIV", 'L', 1}, {"NOTIZ", 'M', 10}};
    // "Müller" with the OEM 850 byte of ü.
    spec.records = {
        padded("M\x81ller", 10) + " 42" + "  12.50" + "19800229" + "T" + rightAligned("1", 10),
        padded("Weg", 10) + "  1" + "   0.00" + "        " + "F" + padded("", 10),
        padded("Schmidt", 10) + "  7" + "  -3.25" + "20011231" + "F" + rightAligned("2", 10),
        padded("Zander", 10) + "   " + "       " + "        " + " " + padded("", 10)};
    spec.deleted = {false, true};
    spec.version = 0x83;
    return spec;
}

class DbTest : public ::testing::Test {
  protected:
    DbTest() {
        world.writeFile("PERSON.DBF", tableBytes(personTable()));
        world.writeFile("PERSON.DBT", memoBytes({"Erste Notiz\r\nmit \x84 Umlaut", "Zweite"}));
    }
    std::string path(const std::string& name = "PERSON.DBF") const {
        return world.windowsPath() + name;
    }

    ScratchWorld world;
};

} // namespace varo::test
