#include "platform/gui/headless.hpp"
#include "platform/settings.hpp"
#include "shared/data_win.hpp"
#include "shared/dialog_extensions.hpp"
#include "shared/program_windows.hpp"
#include "shared/settings_store.hpp"
#include "shared/window_geometry.hpp"
#include "tests/shared/window_test_module.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::shared {
namespace {

namespace user = gui::headless::user;

class TestDialog : public DialogWindow {
  public:
    TestDialog() : DialogWindow(nullptr, "TestDialog", false) {}
    std::string className() const override { return "TESTDIALOG"; }
};

class TestDataDialog : public DataDialog {
  public:
    TestDataDialog() : DataDialog(nullptr, "TestDialog", false) {
        edit = &bind<gui::SingleLineEdit>(100, "FELD");
    }
    std::string className() const override { return "TESTDATADIALOG"; }
    gui::SingleLineEdit* edit;
};

class GeometryTest : public ::testing::Test {
  protected:
    GeometryTest() {
        programWindows() = {};
        programWindows().settingsSubkey = subkey.name();
        geometryMemory() = {};
        shell.setSize({800, 600});
        programWindows().oHaupt = &shell;
    }
    ~GeometryTest() override { programWindows() = {}; }

    std::uint32_t stored(const std::string& name) const {
        return platform::queryRTRegInt(subkey.name(), name);
    }
    void storeGeometry(const std::string& prefix, int w, int h, int x, int y) {
        mySetRTRegInt(subkey.name(), prefix + "-W", w);
        mySetRTRegInt(subkey.name(), prefix + "-H", h);
        mySetRTRegInt(subkey.name(), prefix + "-X", x);
        mySetRTRegInt(subkey.name(), prefix + "-Y", y);
    }

    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    test::HeadlessGui gui{windowTestModule()};
    gui::ShellWindow shell;
};

TEST_F(GeometryTest, SaveWinPosStoresEachChangedCoordinatePlus5000) {
    TestDialog dialog;
    EXPECT_TRUE(dialog.saveWinPos({100, 200}));
    EXPECT_EQ(stored("TESTDIALOG-X"), 5100u);
    EXPECT_EQ(stored("TESTDIALOG-Y"), 5200u);

    mySetRTRegInt(subkey.name(), "TESTDIALOG-X", 1); // shows whether X is written again
    EXPECT_TRUE(dialog.saveWinPos({100, 250}));
    EXPECT_EQ(stored("TESTDIALOG-X"), 1u);
    EXPECT_EQ(stored("TESTDIALOG-Y"), 5250u);

    mySetRTRegInt(subkey.name(), "TESTDIALOG-Y", 2);
    EXPECT_FALSE(dialog.saveWinPos({150, 250}));
    EXPECT_EQ(stored("TESTDIALOG-X"), 5150u);
    EXPECT_EQ(stored("TESTDIALOG-Y"), 2u);
}

TEST_F(GeometryTest, TheFirstSaveWinPosStoresNoZeroCoordinate) {
    TestDialog dialog;
    EXPECT_TRUE(dialog.saveWinPos({0, 300}));
    EXPECT_EQ(stored("TESTDIALOG-X"), 0u); // never written
    EXPECT_EQ(stored("TESTDIALOG-Y"), 5300u);
}

TEST_F(GeometryTest, SetWinPosPlacesTheDialogWhereSaveWinPosLeftIt) {
    TestDialog dialog;
    dialog.saveWinPos({120, 340});
    TestDialog next;
    EXPECT_TRUE(next.setWinPos({50, 60}));
    EXPECT_EQ(next.origin(), (gui::Point{120, 340}));
}

TEST_F(GeometryTest, SetWinPosWithoutAUsablePositionStoresAndUsesTheDefault) {
    for (const auto& [x, y] : {std::pair{0, 0}, {5000 + 5, 5300}, {5000 + 1201, 5300}}) {
        mySetRTRegInt(subkey.name(), "TESTDIALOG-X", x);
        mySetRTRegInt(subkey.name(), "TESTDIALOG-Y", y);
        TestDialog dialog;
        EXPECT_TRUE(dialog.setWinPos({50, 60}));
        EXPECT_EQ(dialog.origin(), (gui::Point{50, 60})) << x;
        EXPECT_EQ(stored("TESTDIALOG-X"), 5050u);
        EXPECT_EQ(stored("TESTDIALOG-Y"), 5060u);
    }
    TestDialog again; // the stored default round-trips
    again.setWinPos({70, 80});
    EXPECT_EQ(again.origin(), (gui::Point{50, 60}));
}

TEST_F(GeometryTest, WithoutAStoredSizeDialogsUseTheirDefaultSizeAndDataWindowsOneMore) {
    TestDialog dialog;
    EXPECT_TRUE(dialog.setWinSize(300, 200, {10, 20}));
    EXPECT_EQ(dialog.size(), (gui::Dimension{300, 200}));
    EXPECT_EQ(dialog.origin(), (gui::Point{10, 20}));
    EXPECT_EQ(stored("TESTDIALOG-W"), 300u);
    EXPECT_EQ(stored("TESTDIALOG-H"), 200u);
    EXPECT_EQ(stored("TESTDIALOG-X"), 10u);
    EXPECT_EQ(stored("TESTDIALOG-Y"), 20u);

    TestDataDialog dataDialog;
    dataDialog.setWinSize(300, 200, {10, 20});
    EXPECT_EQ(dataDialog.size(), (gui::Dimension{301, 201}));
    EXPECT_EQ(stored("TESTDATADIALOG-W"), 301u);

    DataWin window(shell, "TestDataWin");
    window.setWinSize(300, 200, {10, 20}, "Teil");
    EXPECT_EQ(window.size(), (gui::Dimension{301, 201}));
    EXPECT_EQ(stored("DATAWINTeil-H"), 201u);
}

TEST_F(GeometryTest, AStoredSizeOf20OrAbove2000CountsAsMissing) {
    for (const auto& [w, h] : {std::pair{20, 300}, {2001, 300}, {300, 20}}) {
        storeGeometry("TESTDIALOG", w, h, 100, 100);
        TestDialog dialog;
        dialog.setWinSize(250, 150, {30, 40});
        EXPECT_EQ(dialog.size(), (gui::Dimension{250, 150})) << w << " x " << h;
        EXPECT_EQ(dialog.origin(), (gui::Point{30, 40}));
    }
}

TEST_F(GeometryTest, AStoredGeometryIsMovedInsideTheScreenOrTheShellCanvas) {
    // A dialog stays on the screen (1024 x 768), with a margin of 5.
    storeGeometry("TESTDIALOG", 300, 200, 900, 700);
    TestDialog dialog;
    dialog.setWinSize(250, 150, {30, 40});
    EXPECT_EQ(dialog.origin(), (gui::Point{1024 - 300 - 5, 768 - 200 - 5}));
    EXPECT_EQ(dialog.size(), (gui::Dimension{300, 200}));

    storeGeometry("TESTDIALOG", 1020, 765, 10, 10);
    TestDialog wide;
    wide.setWinSize(250, 150, {30, 40});
    EXPECT_EQ(wide.origin(), (gui::Point{5, 5}));
    EXPECT_EQ(wide.size(), (gui::Dimension{1014, 758}));

    // A data dialog stays inside the shell's canvas less 15 in height.
    const gui::Dimension canvas = shell.canvasArea();
    storeGeometry("TESTDATADIALOG", 300, 200, canvas.width, 10);
    TestDataDialog dataDialog;
    dataDialog.setWinSize(250, 150, {30, 40});
    EXPECT_EQ(dataDialog.origin(), (gui::Point{canvas.width - 300 - 5, 10}));
    storeGeometry("TESTDATADIALOG", 300, canvas.height - 15, 10, 10);
    TestDataDialog tall;
    tall.setWinSize(250, 150, {30, 40});
    EXPECT_EQ(tall.origin(), (gui::Point{10, 5}));
    EXPECT_EQ(tall.size(), (gui::Dimension{300, canvas.height - 25}));
}

TEST_F(GeometryTest, SaveWinSizeStoresOnlyWhatChangedAndNothingBelow20) {
    EXPECT_FALSE(saveWinSize(19, 100, {50, 60}, "DATAWIN"));
    EXPECT_EQ(stored("DATAWIN-H"), 0u);

    storeGeometry("DATAWIN", 7, 7, 7, 7);
    EXPECT_TRUE(saveWinSize(20, 20, {0, 60}, "DATAWIN"));
    EXPECT_EQ(stored("DATAWIN-W"), 20u);
    EXPECT_EQ(stored("DATAWIN-H"), 20u);
    EXPECT_EQ(stored("DATAWIN-X"), 7u); // 0 is what the first call remembers as stored
    EXPECT_EQ(stored("DATAWIN-Y"), 60u);

    storeGeometry("DATAWIN", 1, 1, 1, 1); // shows what is written again
    EXPECT_TRUE(saveWinSize(20, 20, {0, 60}, "DATAWIN"));
    EXPECT_EQ(stored("DATAWIN-W"), 1u);
    EXPECT_EQ(stored("DATAWIN-Y"), 1u);
}

TEST_F(GeometryTest, SaveWinOriginSkipsMinimisedWindowsAndNegativePositions) {
    DataWin window(shell, "TestDataWin");
    window.setOrigin({-1, 10});
    EXPECT_FALSE(window.saveWinOrigin());
    window.setOrigin({30, 40});
    window.show(gui::ShowState::minimized);
    EXPECT_FALSE(window.saveWinOrigin());
    window.show(gui::ShowState::restore);
    EXPECT_TRUE(window.saveWinOrigin());
    EXPECT_EQ(stored("DATAWIN-X"), 30u);
    EXPECT_EQ(stored("DATAWIN-Y"), 40u);
}

TEST_F(GeometryTest, CtrlRightClickResetsTheShellsChildOrTheOwnerOfAGrandchild) {
    DataWin child(shell, "TestDataWin");
    child.setOrigin({40, 50});
    user::mouseDown(child, gui::MouseEvent{{3, 4}, true, true});
    gui::processPendingEvents();
    EXPECT_EQ(child.origin(), (gui::Point{0, 0}));
    EXPECT_EQ(child.size(), (gui::Dimension{800 - 50, 600 - 100}));

    child.setSize({200, 100});
    DataWindow grandchild(child, "TestDataWin");
    grandchild.mouseButtonDownAlt(gui::MouseEvent{{3, 4}, true, true});
    EXPECT_EQ(child.size(), (gui::Dimension{750, 500}));

    gui::ShellWindow other;
    DataWindow stranger(other, "TestDataWin");
    stranger.setOrigin({40, 50});
    stranger.mouseButtonDownAlt(gui::MouseEvent{{3, 4}, true, true});
    stranger.mouseButtonDownAlt(gui::MouseEvent{{3, 4}, true, false});
    EXPECT_EQ(stranger.origin(), (gui::Point{40, 50}));
}

TEST_F(GeometryTest, BRefreshLeavesGridAndScrollBarsOn) {
    TestDialog dialog;
    auto& browser = dialog.bind<DataBrowser>(101, "BROWSER");
    browser.enableVerticalScroll(false);
    browser.bRefresh();
    EXPECT_TRUE(browser.gridEnabled());
    EXPECT_TRUE(browser.horizontalScrollEnabled());
    EXPECT_TRUE(browser.verticalScrollEnabled());
}

TEST_F(GeometryTest, ADataDialogPutsTheCaretAtTheStartOfAnEditThatGetsTheFocus) {
    TestDataDialog dialog;
    dialog.edit->setCurrentText("12345");
    dialog.edit->setSelection(1, 3);
    dialog.edit->setFocus();
    EXPECT_EQ(dialog.edit->selection(), (std::pair{0, 0}));
}

} // namespace
} // namespace varo::shared
