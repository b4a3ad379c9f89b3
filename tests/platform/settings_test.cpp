// The settings store as the programs use it; the same tests run against the registry under Wine
// and against the Linux store file.
#include "platform/settings.hpp"

#include "platform/text.hpp"

#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace varo::platform {
namespace {

using namespace std::string_literals;

class SettingsStore : public ::testing::Test {
  protected:
    test::ScratchWorld world;
    test::ScratchSubkey subkey;
};

TEST_F(SettingsStore, NamesMatchWithoutRegardToCase) {
    ASSERT_TRUE(setRTRegInt(subkey.name(), "X-POS", 120));
    ASSERT_TRUE(setRTRegString(subkey.name(), "SerialPort", "Com2"));
    EXPECT_EQ(queryRTRegInt(subkey.name(), "X-Pos"), 120u);
    EXPECT_EQ(queryRTRegString(subkey.name(), "SERIALPORT"), "Com2");
    EXPECT_EQ(queryRTRegInt(upper(subkey.name()), "x-pos"), 120u);

    ASSERT_TRUE(setRTRegInt(subkey.name(), "x-pos", 7));
    EXPECT_EQ(queryRTRegInt(subkey.name(), "X-POS"), 7u);
}

TEST_F(SettingsStore, MissingValuesReadAsZeroAndEmptyText) {
    EXPECT_EQ(queryRTRegInt(subkey.name(), "Baudrate"), 0u);
    EXPECT_EQ(queryRTRegString(subkey.name(), "Parity"), "");
    ASSERT_TRUE(setRTRegInt(subkey.name(), "Other", 1));
    EXPECT_EQ(queryRTRegInt(subkey.name(), "Baudrate"), 0u);
    EXPECT_EQ(queryRTRegString(subkey.name(), "Parity"), "");
}

TEST_F(SettingsStore, IntegersAndTextsComeBackAsWritten) {
    for (const std::uint32_t value : {0u, 1u, 9600u, 2147483648u, 4294967295u}) {
        ASSERT_TRUE(setRTRegInt(subkey.name(), "Number", value));
        EXPECT_EQ(queryRTRegInt(subkey.name(), "Number"), value);
    }
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    for (const std::string& text : {""s, "Com2"s, "G:\\VARO\\ \"quoted\" = [x]"s, everyByte}) {
        ASSERT_TRUE(setRTRegString(subkey.name(), "Text", text));
        EXPECT_EQ(queryRTRegString(subkey.name(), "Text"), text);
    }
}

TEST_F(SettingsStore, AValueOfTheOtherKindReadsAsMissing) {
    ASSERT_TRUE(setRTRegInt(subkey.name(), "Value", 5));
    EXPECT_EQ(queryRTRegString(subkey.name(), "Value"), "");
    ASSERT_TRUE(setRTRegString(subkey.name(), "Value", "5"));
    EXPECT_EQ(queryRTRegInt(subkey.name(), "Value"), 0u);
    EXPECT_EQ(queryRTRegString(subkey.name(), "Value"), "5");
}

TEST_F(SettingsStore, TextsEndAtTheirFirstNul) {
    ASSERT_TRUE(setRTRegString(subkey.name(), "Text\0ignored"s, "Com2\0ignored"s));
    EXPECT_EQ(queryRTRegString(subkey.name(), "Text"), "Com2");
}

TEST_F(SettingsStore, TwoThreadsWritingAtOnceLoseNothing) {
    constexpr int perWriter = 40;
    auto writeSeries = [this](const std::string& prefix, bool& ok) {
        for (int i = 0; i < perWriter; ++i) {
            ok = setRTRegInt(subkey.name(), prefix + std::to_string(i),
                             static_cast<std::uint32_t>(i)) &&
                 ok;
        }
    };
    bool firstOk = true;
    bool secondOk = true;
    std::thread first(writeSeries, "A", std::ref(firstOk));
    std::thread second(writeSeries, "B", std::ref(secondOk));
    first.join();
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
    for (int i = 0; i < perWriter; ++i) {
        EXPECT_EQ(queryRTRegInt(subkey.name(), "A" + std::to_string(i)),
                  static_cast<std::uint32_t>(i));
        EXPECT_EQ(queryRTRegInt(subkey.name(), "B" + std::to_string(i)),
                  static_cast<std::uint32_t>(i));
    }
}

} // namespace
} // namespace varo::platform
