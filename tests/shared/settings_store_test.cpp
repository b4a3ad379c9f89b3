#include "shared/settings_store.hpp"

#include "platform/settings.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::shared {
namespace {

TEST(SettingsStoreHelper, MySetRTRegIntStoresNegativeNumbersAsZero) {
    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    struct Case {
        std::int64_t number;
        std::uint32_t stored;
    };
    for (const Case& c : {Case{-20, 0}, Case{0, 0}, Case{5045, 5045}}) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(platform::setRTRegInt(subkey.name(), "Hoehe", 99));
        EXPECT_TRUE(mySetRTRegInt(subkey.name(), "Hoehe", c.number));
        EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "Hoehe"), c.stored);
    }
}

TEST(SettingsStoreHelper, FileSizeIsTheSizeOrMinusOneForAMissingFile) {
    test::ScratchWorld world;
    world.writeFile("EMPTY.TXT", "");
    world.writeFile("FIVE.TXT", "12345");
    EXPECT_EQ(fileSize(world.windowsPath() + "EMPTY.TXT"), 0);
    EXPECT_EQ(fileSize(world.windowsPath() + "FIVE.TXT"), 5);
    EXPECT_EQ(fileSize(world.windowsPath() + "MISSING.TXT"), -1);
}

} // namespace
} // namespace varo::shared
