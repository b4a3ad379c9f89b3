#include "starter/master_data/master_data.hpp"

#include "platform/files.hpp"
#include "platform/gui/headless.hpp"
#include "shared/error_handler.hpp"
#include "starter/starter_values.hpp"
#include "tests/db/table_bytes.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/test_support.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace varo::starter {
namespace {

using platform::DbServer;
using platform::DbValue;

// A table whose fields are the numbered series given (C(10) each), one record in which field
// <prefix><n> holds "<prefix> <n>".
test::TableSpec numberedTable(const std::vector<std::string>& prefixes) {
    test::TableSpec spec;
    std::string record;
    for (const std::string& prefix : prefixes) {
        for (int n = 0; n <= 30; ++n) {
            spec.fields.push_back({prefix + std::to_string(n), 'C', 10});
            record += test::padded(prefix + " " + std::to_string(n), 10);
        }
    }
    spec.records = {record};
    return spec;
}

test::TableSpec singleField(const std::string& name, int length,
                            const std::vector<std::string>& values) {
    test::TableSpec spec;
    spec.fields = {{name, 'C', length}};
    for (const std::string& value : values) {
        spec.records.push_back(test::padded(value, static_cast<std::size_t>(length)));
    }
    return spec;
}

class MasterDataTest : public ::testing::Test {
  protected:
    MasterDataTest() {
        masterData() = {};
        starter().tempDisk = world.windowsPath() + "TMP\\";
        std::filesystem::create_directory(world.hostPath() / "TMP");
    }
    ~MasterDataTest() override {
        masterData() = {};
        starter().tempDisk.clear();
    }

    DbServer& open(const std::string& name, const test::TableSpec& spec) {
        world.writeFile(name + ".DBF", test::tableBytes(spec));
        servers.push_back(std::make_unique<DbServer>(world.windowsPath() + name + ".DBF"));
        return *servers.back();
    }
    // A temporary file in TMP\.
    void tempFileExists(const std::string& name) { world.writeFile("TMP/" + name, "x"); }
    bool inTmp(const std::string& name) const {
        return std::filesystem::exists(world.hostPath() / "TMP" / name);
    }
    std::string tmp(const std::string& name) const { return starter().tempDisk + name; }
    // The station settings, standing on the given record of 60.
    void stationOnRecord(std::uint32_t record) {
        DbServer& station = open("STATION", singleField("NAME", 4, std::vector<std::string>(60)));
        station.goTo(record);
        masterData().oStationSetup = &station;
    }

    test::ScratchWorld world;
    platform::gui::ResourceModule noResources;
    test::HeadlessGui gui{noResources};
    std::vector<std::unique_ptr<DbServer>> servers;
};

TEST_F(MasterDataTest, ModeZeroGivesTheLastNameAndTouchesNothing) {
    masterData().tName = tmp("TEMP0107");
    tempFileExists("TEMP0108.DBF");
    EXPECT_EQ(tempFile(0), tmp("TEMP0107"));
    EXPECT_EQ(tempFile(0, true), tmp("TEMP0107"));
    EXPECT_TRUE(inTmp("TEMP0108.DBF"));
}

TEST_F(MasterDataTest, NamesCountOnWithTheStationsPrefixOrWithoutOne) {
    EXPECT_EQ(tempFile(1), tmp("TEMP0101"));
    EXPECT_EQ(tempFile(1), tmp("TEMP0102"));
    masterData().tName.clear();
    stationOnRecord(1);
    EXPECT_EQ(tempFile(1), tmp("TEMP1A01"));
    EXPECT_EQ(tempFile(1), tmp("TEMP1A02"));
}

TEST_F(MasterDataTest, TheStationPrefixCountsTwentySixLettersToEachNumber) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, "TEMP1A01"}, {26, "TEMP1Z01"}, {27, "TEMP2A01"}, {53, "TEMP3A01"}};
    for (const auto& [record, name] : cases) {
        masterData() = {};
        servers.clear();
        stationOnRecord(record);
        EXPECT_EQ(tempFile(1), tmp(name)) << record;
    }
}

TEST_F(MasterDataTest, NamesInUseByADbfOrNtxFileAreSkippedAndNinetyNineWrapsToZero) {
    masterData().tName = tmp("TEMP0197");
    tempFileExists("TEMP0198.DBF");
    tempFileExists("TEMP0199.NTX");
    EXPECT_EQ(tempFile(1), tmp("TEMP0100"));
    tempFileExists("TEMP0101.DBT"); // other extensions do not take a name
    EXPECT_EQ(tempFile(1), tmp("TEMP0101"));
}

TEST_F(MasterDataTest, AfterTwentyFiveNamesTheOldFilesGoUnlessSomethingKeepsThem) {
    const char* files[] = {"TEMP1A03.DBF", "TEMP1A03.NTX", "TEMP0105.DBT", "TEMPX.TXT"};
    struct Case {
        bool tempDel;
        bool secondArgument;
        bool temporaryTableOpen;
        const char* name;
        bool erased;
    } cases[] = {
        {true, false, false, "TEMP1A01", true},
        {true, true, false, "TEMP1A27", false},
        {false, false, false, "TEMP1A27", false},
        {true, false, true, "TEMP1A27", false},
    };
    for (const Case& c : cases) {
        masterData() = {};
        servers.clear();
        for (const char* file : files) {
            tempFileExists(file);
        }
        stationOnRecord(1);
        masterData().tName = tmp("TEMP1A26");
        masterData().tempDel = c.tempDel;
        DbServer& temp1 = open("T1", singleField("X", 1, {""}));
        if (!c.temporaryTableOpen) {
            temp1.close();
        }
        masterData().temp1 = &temp1;
        EXPECT_EQ(c.secondArgument ? tempFile(1, true) : tempFile(1), tmp(c.name)) << c.name;
        EXPECT_EQ(inTmp("TEMP1A03.DBF"), !c.erased);
        EXPECT_EQ(inTmp("TEMP1A03.NTX"), !c.erased);
        EXPECT_EQ(inTmp("TEMP0105.DBT"), !c.erased);
        EXPECT_TRUE(inTmp("TEMPX.TXT"));
    }
}

TEST_F(MasterDataTest, WhenNoNameIsFreeAfterFiveHundredProbesItBreaksWithAMessage) {
    std::vector<platform::File> held; // open files cannot be erased
    for (int n = 0; n < 100; ++n) {
        const std::string name = std::string("TEMP01") + (n < 10 ? "0" : "") + std::to_string(n);
        tempFileExists(name + ".DBF");
        held.push_back(platform::File::open(tmp(name + ".DBF"), platform::Access::read,
                                            platform::Share::denyNone));
        ASSERT_TRUE(held.back().isOpen());
    }
    bool broke = false;
    try {
        tempFile(1);
    } catch (const shared::RecoveryBreak&) {
        broke = true;
    }
    EXPECT_TRUE(broke);
    ASSERT_EQ(gui.op.boxes().size(), 1u);
    EXPECT_EQ(gui.op.boxes()[0].text, "Fatal : Keine freien TEMP-Dateien !");
}

TEST_F(MasterDataTest, SetBitTogglesOneBitOfTheSelectionField) {
    const std::string blanks(32, ' ');
    const std::string eighth = setBit(8, blanks);
    EXPECT_EQ(static_cast<unsigned char>(eighth[0]), 160);
    EXPECT_EQ(eighth.substr(1), blanks.substr(1));
    EXPECT_EQ(setBit(8, eighth), blanks);
    const std::string ninth = setBit(9, blanks);
    EXPECT_EQ(static_cast<unsigned char>(ninth[1]), 33);
    EXPECT_EQ(ninth.size(), 32u);
    EXPECT_EQ(static_cast<unsigned char>(setBit(256, blanks)[31]), 32 + 128);
    EXPECT_EQ(setBit(0, blanks), blanks);

    DbServer& stamm = open("STAMM", singleField("SEL", 32, {"", ""}));
    masterData().stamm = &stamm;
    stamm.goTo(2);
    setBit(1);
    EXPECT_EQ(stamm.fieldGet("SEL"), DbValue("!" + blanks.substr(1)));
    stamm.goTo(1);
    EXPECT_EQ(stamm.fieldGet("SEL"), DbValue(blanks));
}

TEST(SetbitMask, SetsBitOneToEightOnly) {
    const struct {
        int flags;
        int bit;
        int result;
    } cases[] = {{0, 1, 1}, {0, 8, 128}, {1, 1, 1}, {5, 2, 7}, {5, 0, 5}, {5, 9, 5}, {5, -1, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(setbit(c.flags, c.bit), c.result) << c.flags << " " << c.bit;
    }
}

TEST_F(MasterDataTest, NumberedNamesComeFromTheirTableForZeroToThirty) {
    masterData().konst = &open("KONST", numberedTable({"ABT", "DS", "DG"}));
    masterData().konst1 = &open("KONST1", numberedTable({"FU", "EHR"}));
    const struct {
        std::string (*routine)(int);
        const char* prefix;
    } routines[] = {
        {&getAbt, "ABT"}, {&getDs, "DS"}, {&getDg, "DG"}, {&getFu, "FU"}, {&getEhr, "EHR"}};
    for (const auto& [routine, prefix] : routines) {
        EXPECT_EQ(routine(0), test::padded(std::string(prefix) + " 0", 10));
        EXPECT_EQ(routine(30), test::padded(std::string(prefix) + " 30", 10));
        EXPECT_EQ(routine(31), "");
        EXPECT_EQ(routine(-1), "");
    }
    const auto departments = abt();
    ASSERT_EQ(departments.size(), 30u);
    EXPECT_EQ(departments[0], (std::pair<std::string, int>{"00 " + test::padded("ABT 0", 10), 0}));
    EXPECT_EQ(departments[29],
              (std::pair<std::string, int>{"29 " + test::padded("ABT 29", 10), 29}));
}

TEST_F(MasterDataTest, SecLocksEveryFunctionWithoutAStarUnlessRightsAreSwitchedOff) {
    test::TableSpec rights;
    rights.fields = {{"BENU1", 'C', 8}, {"BENU2", 'C', 8}, {"BENU3", 'C', 8}};
    rights.records = {test::padded("*", 8) + test::padded("**-*", 8) + test::padded("#", 8),
                      test::padded("#", 8) + test::padded("", 8) + test::padded("", 8)};
    DbServer& secure = open("SECURE", rights);
    masterData().secure = &secure;
    masterData().nUserNo = 2;
    const std::pair<int, bool> user2[] = {{1, false}, {2, false}, {3, true}, {4, false},
                                          {5, true},  {0, true},  {9, true}};
    for (const auto& [function, locked] : user2) {
        EXPECT_EQ(sec(function), locked) << function;
    }
    masterData().nUserNo = 3; // "#": this user may use everything
    EXPECT_FALSE(sec(5));
    secure.goTo(2); // BENU1 "#": the test is off for everyone
    masterData().nUserNo = 2;
    EXPECT_FALSE(sec(3));
}

TEST_F(MasterDataTest, CourseNamesAreFoundByKeyAndBlankWhenMissing) {
    test::TableSpec courses;
    courses.fields = {{"KEY", 'C', 4}, {"BEZ", 'C', 12}};
    courses.records = {"B200" + test::padded("Maschinist", 12), "A100" + test::padded("Grund", 12)};
    DbServer& lehrgang = open("LEHRGANG", courses);
    lehrgang.setOrder("KEY");
    masterData().lehrgang = &lehrgang;
    EXPECT_EQ(getLehr(std::string("B200")), test::padded("Maschinist", 12));
    EXPECT_EQ(getLehr(std::string("A100")), test::padded("Grund", 12));
    EXPECT_EQ(getLehr(std::string("Z999")), test::padded("", 12));
}

TEST(Geld, FourCurrencies) {
    EXPECT_EQ(geld(), (std::vector<std::pair<std::string, int>>{
                          {" DM", 0}, {"EUR", 1}, {"   ", 2}, {"   ", 3}}));
}

} // namespace
} // namespace varo::starter
