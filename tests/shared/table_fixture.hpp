#pragma once
// A scratch world with the table ORTE.DBF (three records and a memo file), the headless window
// system whose operator records the messages, the log in the scratch directory, and a clock
// that a test moves by hand.
#include "platform/db_server.hpp"
#include "platform/gui/headless.hpp"
#include "shared/error_handler.hpp"
#include "shared/log_writers.hpp"
#include "shared/program_windows.hpp"
#include "tests/db/table_bytes.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace varo::shared {

inline test::TableSpec ortsTable() {
    test::TableSpec spec;
    spec.fields = {{"NAME", 'C', 10}, {"NUMMER", 'N', 3}, {"NOTIZ", 'M', 10}};
    // "Müller" and the memo "Straße" with their OEM 850 bytes.
    spec.records = {test::padded("M\x81ller", 10) + " 42" + test::rightAligned("1", 10),
                    test::padded("Schmidt", 10) + "  7" + test::padded("", 10),
                    test::padded("Zander", 10) + "  9" + test::padded("", 10)};
    spec.version = 0x83;
    return spec;
}

class TableTest : public ::testing::Test {
  protected:
    TableTest() {
        world.writeFile("ORTE.DBF", test::tableBytes(ortsTable()));
        world.writeFile("ORTE.DBT", test::memoBytes({"Stra\xE1"
                                                     "e"}));
        programWindows() = {};
        logState() = {};
        errorSystem().networkError = false;
    }

    std::string path(const std::string& name = "ORTE.DBF") const {
        return world.windowsPath() + name;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& box : gui.op.boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // The texts of the log lines, without date and time.
    std::vector<std::string> logLines() const {
        std::vector<std::string> texts;
        std::istringstream log(world.readFile("FMSLOG.TXT"));
        for (std::string line; std::getline(log, line);) {
            const std::size_t cut = line.find(" | ", line.find(" | ") + 3);
            texts.push_back(line.substr(cut + 3, line.size() - cut - 4)); // without CR
        }
        return texts;
    }
    void useClock(std::chrono::nanoseconds stepPerReading) {
        scope.reset();
        clock.emplace(platform::LocalTime{platform::Date::fromYmd(2010, 1, 17), 8, 0, 0, 0},
                      stepPerReading);
        scope.emplace(*clock);
    }
    std::chrono::nanoseconds elapsed() { return clock->steady() - timingStart; }
    void startTiming() { timingStart = clock->steady(); }

    test::ScratchWorld world;
    platform::gui::ResourceModule noResources;
    test::HeadlessGui gui{noResources};
    std::optional<test::ManualClock> clock;
    std::optional<test::ClockScope> scope;
    std::chrono::nanoseconds timingStart{0};
};

} // namespace varo::shared
