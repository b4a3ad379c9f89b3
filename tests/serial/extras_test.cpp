#include "platform/gui/headless.hpp"
#include "platform/settings.hpp"
#include "resources/serial_resources.hpp"
#include "serial/extras.hpp"
#include "serial/tb_bitmap.hpp"
#include "shared/program_windows.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::serial {
namespace {

namespace user = gui::headless::user;

class ExtrasTest : public ::testing::Test {
  protected:
    ExtrasTest() {
        shared::programWindows() = {};
        shared::programWindows().settingsSubkey = subkey.name();
    }
    ~ExtrasTest() override { shared::programWindows() = {}; }

    std::uint32_t stored(const char* name) const {
        return platform::queryRTRegInt(subkey.name(), name);
    }
    void store(const char* name, std::uint32_t value) const {
        platform::setRTRegInt(subkey.name(), name, value);
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& box : gui.op.boxes()) {
            texts.push_back(box.caption + ": " + box.text);
        }
        return texts;
    }

    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    test::HeadlessGui gui{resources::serialResources()};
    gui::ShellWindow shell;
};

TEST_F(ExtrasTest, IsBuiltFromItsResourceWithTheControlsBound) {
    Extras extras(&shell);
    EXPECT_EQ(extras.caption(), "Extras");
    EXPECT_EQ(extras.hyperLabel().name, "EXTRAS");
    EXPECT_TRUE(extras.isModal());
    EXPECT_EQ(extras.noSerialAutostart->caption(), "Vorhandene Meldungen bei Autostart unterdr\xfc"
                                                   "cken");
    EXPECT_EQ(extras.okButton->caption(), "\xdc"
                                          "bernehmen");
    EXPECT_EQ(extras.abbruchButton->name(), "ABBRUCH");
}

TEST_F(ExtrasTest, NothingStoredOpensUntickedAndOkStoresThreeZeros) {
    Extras extras(&shell);
    EXPECT_FALSE(extras.msgPopUp->checked());
    EXPECT_FALSE(extras.noMsgPopUp->checked());
    EXPECT_FALSE(extras.noSerialAutostart->checked());
    gui.op.then([&] { user::click(*extras.okButton); });
    extras.show();
    EXPECT_FALSE(extras.exists());
    for (const char* name : {"MsgPopUp", "NoMsgPopUp", "NoSerialAutostart"}) {
        EXPECT_EQ(stored(name), 0u) << name;
    }
    EXPECT_EQ(messages(), std::vector<std::string>{"Hinweis: Einstellungen wurden gespeichert !"});
}

TEST_F(ExtrasTest, TickedBoxesAreStoredAs1AndAStored5As1) {
    store("MsgPopUp", 5);
    Extras extras(&shell);
    EXPECT_TRUE(extras.msgPopUp->checked());
    gui.op.then([&] {
        user::click(*extras.noMsgPopUp);
        user::click(*extras.okButton);
    });
    extras.show();
    EXPECT_EQ(stored("MsgPopUp"), 1u);
    EXPECT_EQ(stored("NoMsgPopUp"), 1u);
    EXPECT_EQ(stored("NoSerialAutostart"), 0u);
}

TEST_F(ExtrasTest, ACheckedBoxClickedAgainIsStoredAs0) {
    store("NoSerialAutostart", 1);
    Extras extras(&shell);
    gui.op.then([&] {
        user::click(*extras.noSerialAutostart);
        user::click(*extras.okButton);
    });
    extras.show();
    EXPECT_EQ(stored("NoSerialAutostart"), 0u);
}

TEST_F(ExtrasTest, AbbruchAndTheCloseBoxStoreNothingAndSayNothing) {
    store("MsgPopUp", 5);
    {
        Extras extras(&shell);
        gui.op.then([&] {
            user::click(*extras.noMsgPopUp);
            user::click(*extras.abbruchButton);
        });
        extras.show();
    }
    {
        Extras extras(&shell);
        gui.op.then([&] {
            user::click(*extras.noMsgPopUp);
            user::closeBox(extras);
        });
        extras.show();
        EXPECT_FALSE(extras.exists());
    }
    EXPECT_EQ(stored("MsgPopUp"), 5u);
    EXPECT_EQ(stored("NoMsgPopUp"), 0u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ExtrasTest, TheRunningProgramKeepsTheSwitchesItStartedWith) {
    Extras extras(&shell);
    gui.op.then([&] {
        user::click(*extras.noMsgPopUp);
        user::click(*extras.okButton);
    });
    extras.show();
    EXPECT_EQ(stored("NoMsgPopUp"), 1u);
    EXPECT_FALSE(shared::programWindows().lNoMsgPopUp);
}

TEST(TbBitmap, IsTheToolbarPictureOf543By33InTrueColour) {
    test::HeadlessGui gui{resources::serialResources()};
    const TbBitmap bitmap;
    EXPECT_EQ(bitmap.size(), (gui::Dimension{543, 33}));
    EXPECT_EQ(bitmap.resource().bitsPerPixel, 24);
    EXPECT_EQ(bitmap.resource().pixels.size(), 543u * 33u);
}

} // namespace
} // namespace varo::serial
