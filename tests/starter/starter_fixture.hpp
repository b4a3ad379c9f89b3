#pragma once
// A starter test: a scratch Windows root that is the current directory, with VARO.INI naming the
// data directory DATEN\ (KONST.DBF and EINM95.DBF in it), the temporary directory TMP\ and the
// log directory LOG\; the starter's values and the runtime's default directory reset; the
// headless window system with the starter's resources and a scripted operator.
#include "platform/files.hpp"
#include "platform/profile.hpp"
#include "platform/text.hpp"
#include "resources/starter_resources.hpp"
#include "shared/log_writers.hpp"
#include "starter/starter_values.hpp"
#include "tests/db/table_bytes.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varo::starter::test {

class StarterTest : public ::testing::Test {
  public:
    StarterTest() {
        reset();
        world.writeFile("DATEN/KONST.DBF", "");
        world.writeFile("DATEN/EINM95.DBF", "");
        writeTeadr(true);
        world.writeFile("TMP/keep", "");
        world.writeFile("LOG/keep", "");
        writeSuiteIni(world.windowsPath() + "DATEN\\", "", world.windowsPath() + "TMP\\",
                      world.windowsPath() + "LOG\\");
    }
    ~StarterTest() override { reset(); }

    // VARO.INI in the current directory with these values in section Directories.
    void writeSuiteIni(const std::string& dbfDirectory, const std::string& share,
                       const std::string& tmpDirectory, const std::string& logDirectory) {
        world.writeFile("VARO.INI", "[Directories]\r\nDBFDirectory=" + dbfDirectory +
                                        "\r\nDBFFreigabename=" + share + "\r\nTMPDirectory=" +
                                        tmpDirectory + "\r\nLogDirectory=" + logDirectory + "\r\n");
    }
    // TEADR.DBF (by default in the data directory), of a current data version or of one
    // before EMAIL1.
    void writeTeadr(bool withEmail1, const std::string& where = "DATEN/TEADR.DBF") const {
        varo::test::TableSpec teadr;
        teadr.fields = {{"NAME", 'C', 30}};
        if (withEmail1) {
            teadr.fields.push_back({"EMAIL1", 'C', 60});
        }
        world.writeFile(where, varo::test::tableBytes(teadr));
    }
    std::string suiteKey(const char* key) const {
        return platform::profile::readString(
            platform::profile::Target::file(world.windowsPath() + "VARO.INI"), "Directories", key,
            "-", 1024);
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : gui.op.boxes()) {
            texts.push_back(box.caption + ": " + box.text);
        }
        return texts;
    }

    varo::test::ScratchWorld world;
    varo::test::HeadlessGui gui{resources::starterResources()};

  private:
    static void reset() {
        starter() = {};
        endRequested() = false;
        shared::logState() = {};
        platform::setDefaultDirectory("");
        platform::setSearchPath("");
        platform::profile::writeString(platform::profile::Target::winIni(), "VARO", "Directory",
                                       std::nullopt);
    }
};

} // namespace varo::starter::test
