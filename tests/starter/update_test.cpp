// The update check and the update dialog: which copy makes the offer, the dialog's lines and its
// forced mode, and what the install button copies and tells.
#include "starter/update.hpp"

#include "platform/files.hpp"
#include "platform/gui/dispatch.hpp"
#include "starter/app.hpp"
#include "starter/file_version.hpp"
#include "tests/platform/file_faults.hpp"
#include "tests/starter/starter_fixture.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <utility>

namespace varo::starter::test {
namespace {

namespace fs = std::filesystem;
namespace user = gui::headless::user;
using std::chrono::hours;

// isNewer compares the date first and looks at the time only when the dates are equal, so 00:00:00
// on the next day beats 23:59:59; in these cases a default date counts as older than any set date.
TEST(FileVersion, TheMasterIsNewerByDateThenByTime) {
    const auto day = platform::Date::fromYmd(2009, 12, 28);
    struct Case {
        FileStamp master;
        FileStamp workstation;
        bool newer;
    };
    const Case cases[] = {
        {{day, "10:15:00"}, {day, "10:15:00"}, false},
        {{day, "10:15:01"}, {day, "10:15:00"}, true},
        {{day, "10:15:00"}, {day, "10:15:01"}, false},
        {{day + 1, "00:00:00"}, {day, "23:59:59"}, true},
        {{day - 1, "23:59:59"}, {day, "00:00:00"}, false},
        {{platform::Date(), "23:59:59"}, {platform::Date::fromYmd(1980, 1, 1), "00:00:00"}, false},
        {{day, "00:00:00"}, {platform::Date(), "00:00:00"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNewer(c.master, c.workstation), c.newer)
            << c.master.date.text() << " " << c.master.time << " against "
            << c.workstation.date.text() << " " << c.workstation.time;
    }
}

// The data directory DATEN\ holds the master copies, the current directory the workstation's.
class UpdateTest : public StarterTest {
  public:
    // The checks are not run here, so the data directory is set straight away; the shell window is
    // the one the dialog hides or disables.
    UpdateTest() {
        starter().cDBFDir = world.windowsPath() + "DATEN\\";
        // VARO.INI is opened so that the Force key written by forceUpdate is read from it.
        starter().oVaroIni.emplace(world.windowsPath() + "VARO.INI");
        starter().oHaupt = &haupt;
        haupt.show(gui::ShowState::minimized);
    }
    ~UpdateTest() override {
        // The dialog is dropped before the shell window it refers to is ended.
        starter().oUpdate.reset();
        haupt.endWindow();
    }

    // A file written hoursAgo hours before now.
    void file(const std::string& relative, const std::string& bytes, int hoursAgo) {
        world.writeFile(relative, bytes);
        // The times are set on the real file clock; a file from 1 hour ago is newer than one from
        // 50 hours ago, and two files both set 5 hours ago count as the same.
        fs::last_write_time(world.hostPath() / relative,
                            fs::file_time_type::clock::now() - hours(hoursAgo));
    }
    // "vom <date> um <time>" as the listing gives it.
    std::string stampText(const std::string& relative) const {
        const auto stamp = listedStamp(world.windowsPath() + relative);
        // A file that has no listing gives "-".
        return stamp ? "vom " + stamp->date.text() + " um " + stamp->time : "-";
    }
    // The bytes, date and time of the workstation's program files.
    std::vector<std::string> workstationCopies() const {
        std::vector<std::string> copies;
        // The snapshot covers the files an install could overwrite, so a comparison before and
        // after shows whether anything was copied.
        for (const char* name : {"WVARO.EXE", "VAROVER.INF", "bBrw20.dll", "bServ20.dll"}) {
            copies.push_back(std::string(name) + " " + stampText(name) + ": " +
                             world.readFile(name));
        }
        return copies;
    }
    void forceUpdate() {
        // The value carries a trailing blank, and the update still counts the run as forced.
        world.writeFile("VARO.INI", world.readFile("VARO.INI") + "[VaroUpdate]\r\nForce=yes \r\n");
    }
    // The operator answers the dialog: notes what it shows, then clicks a button.
    struct Seen {
        std::string alt;
        std::string neu;
        bool cancelVisible = false;
        bool shellVisible = true;
        bool shellEnabled = true;
    };
    void answerWith(Seen& seen, std::function<gui::PushButton*(Update&)> button) {
        // The action is queued and runs once the dialog is up; seen is held by reference, so it
        // has to outlive updateCheck.
        gui.op.then([this, &seen, button] {
            Update& dialog = *starter().oUpdate;
            seen = {dialog.odcAlt->caption(), dialog.odcNeu->caption(),
                    dialog.occPushButton2->isVisible(), haupt.isVisible(), haupt.isEnabled()};
            user::click(*button(dialog));
        });
    }

    gui::ShellWindow haupt;
};

// The cases show that an offer needs both copies of the program; the program is offered when its
// master is newer, the browser library only when both copies exist and the master is newer, and
// the server library never makes an offer on its own.
TEST_F(UpdateTest, OnlyANewerMasterOfTheProgramOrOfTheBrowserLibraryMakesTheOffer) {
    struct Case {
        const char* what;
        std::function<void(UpdateTest&)> arrange;
        bool offered;
    };
    const Case cases[] = {
        {"no master program",
         [](UpdateTest& t) {
             t.file("WVARO.EXE", "old", 50);
             t.file("DATEN/bBrw20.dll", "new", 1);
             t.file("bBrw20.dll", "old", 50);
         },
         false},
        {"no workstation program",
         [](UpdateTest& t) {
             t.file("DATEN/WVARO.EXE", "new", 1);
             t.file("DATEN/bBrw20.dll", "new", 1);
             t.file("bBrw20.dll", "old", 50);
         },
         false},
        {"newer master program",
         [](UpdateTest& t) {
             t.file("DATEN/WVARO.EXE", "new", 1);
             t.file("WVARO.EXE", "old", 50);
         },
         true},
        {"older master program",
         [](UpdateTest& t) {
             t.file("DATEN/WVARO.EXE", "old", 50);
             t.file("WVARO.EXE", "new", 1);
         },
         false},
        {"same program, newer master browser library",
         [](UpdateTest& t) {
             t.file("DATEN/WVARO.EXE", "same", 5);
             t.file("WVARO.EXE", "same", 5);
             t.file("DATEN/bBrw20.dll", "new", 1);
             t.file("bBrw20.dll", "old", 50);
         },
         true},
        {"same program, no master browser library",
         [](UpdateTest& t) {
             t.file("DATEN/WVARO.EXE", "same", 5);
             t.file("WVARO.EXE", "same", 5);
             t.file("bBrw20.dll", "old", 50);
         },
         false},
        {"same program, no workstation browser library",
         [](UpdateTest& t) {
             t.file("DATEN/WVARO.EXE", "same", 5);
             t.file("WVARO.EXE", "same", 5);
             t.file("DATEN/bBrw20.dll", "new", 1);
         },
         false},
        {"same program and browser library, newer master server library",
         [](UpdateTest& t) {
             t.file("DATEN/WVARO.EXE", "same", 5);
             t.file("WVARO.EXE", "same", 5);
             t.file("DATEN/bBrw20.dll", "same", 5);
             t.file("bBrw20.dll", "same", 5);
             t.file("DATEN/bServ20.dll", "new", 1);
             t.file("bServ20.dll", "old", 50);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both copies of every file are removed, so each case starts from only what it arranges.
        for (const char* name : {"WVARO.EXE", "bBrw20.dll", "bServ20.dll"}) {
            fs::remove(world.hostPath() / name);
            fs::remove(world.hostPath() / "DATEN" / name);
        }
        // Resetting the pointer makes the null check below reflect this case alone.
        starter().oUpdate.reset();
        c.arrange(*this);
        const std::vector<std::string> before = workstationCopies();
        if (c.offered) {
            // In an offered case Abbruch is clicked; pendingActions then shows that the click was
            // used.
            gui.op.then([] { user::click(*starter().oUpdate->occPushButton2); });
        }
        updateCheck(); // an offer nobody answers would make the operator throw
        EXPECT_EQ(starter().oUpdate != nullptr, c.offered);
        EXPECT_EQ(gui.op.pendingActions(), 0u);
        EXPECT_TRUE(gui.op.boxes().empty());
        EXPECT_EQ(workstationCopies(), before) << "Abbruch copies nothing";
    }
}

TEST_F(UpdateTest, TheProgramOfferShowsBothVersionsWithTheirNotes) {
    file("DATEN/WVARO.EXE", "new", 1);
    file("WVARO.EXE", "old", 50);
    file("DATEN/VAROVER.INF", "2.8 vom Januar\r\nmit Neuem", 1);
    Seen seen;
    answerWith(seen, [](Update& d) { return d.occPushButton2; });
    updateCheck();
    // Without a VAROVER.INF on the workstation, the caption still ends in the blank that comes
    // before the note.
    EXPECT_EQ(seen.alt, "Bestehende Varo-Version " + stampText("WVARO.EXE") + " ");
    // The new version's caption carries the master's VAROVER.INF text after the stamp, line break
    // included.
    EXPECT_EQ(seen.neu, "N E U E Varo-Version " + stampText("DATEN/WVARO.EXE") +
                            " 2.8 vom Januar\r\nmit Neuem");
    EXPECT_TRUE(seen.cancelVisible);
    // Outside a forced update, the shell is hidden but stays enabled.
    EXPECT_FALSE(seen.shellVisible) << "the shell window is hidden while the dialog is up";
    EXPECT_TRUE(seen.shellEnabled);
    EXPECT_EQ(starter().oUpdate->odcNeu->textColour(), gui::predefinedColour(4));
    EXPECT_EQ(world.readFile("WVARO.EXE"), "old");
}

TEST_F(UpdateTest, AForcedUpdateHidesAbbruchAndDisablesTheShellWindow) {
    forceUpdate();
    file("DATEN/WVARO.EXE", "same", 5);
    file("WVARO.EXE", "same", 5);
    file("DATEN/bBrw20.dll", "new", 1);
    file("bBrw20.dll", "old", 50);
    // For a library offer the captions say DLL-Version and carry no note.
    const std::string installed = "Bestehende DLL-Version " + stampText("bBrw20.dll");
    const std::string offered = "N E U E DLL-Version " + stampText("DATEN/bBrw20.dll");
    Seen seen;
    answerWith(seen, [](Update& d) { return d.occPushButton1; });
    updateCheck();
    EXPECT_EQ(seen.alt, installed);
    EXPECT_EQ(seen.neu, offered);
    // In forced mode Abbruch is hidden and the shell is disabled, so installing is the only way
    // out.
    EXPECT_FALSE(seen.cancelVisible);
    EXPECT_FALSE(seen.shellEnabled);
    EXPECT_EQ(world.readFile("bBrw20.dll"), "new");
}

TEST_F(UpdateTest, EscEndsTheOfferAsAbbruchWhileAForcedUpdateEndsOnlyByInstalling) {
    file("DATEN/WVARO.EXE", "new", 1);
    file("WVARO.EXE", "old", 50);
    // Outside forced mode, Esc ends the dialog in the same way as Abbruch.
    gui.op.then([] { user::pressKey(*starter().oUpdate, gui::key::escape, 0); });
    updateCheck();
    EXPECT_FALSE(starter().oUpdate->exists());
    EXPECT_EQ(world.readFile("WVARO.EXE"), "old");
    EXPECT_TRUE(gui.op.boxes().empty());

    forceUpdate();
    bool upAfterEsc = false;
    bool upAfterCloseRequest = false;
    gui.op.then([] { user::pressKey(*starter().oUpdate, gui::key::escape, 0); });
    // The second action runs after Esc; the dialog is still up after Esc and after a close
    // request, and only the click on install ends it.
    gui.op.then([&upAfterEsc, &upAfterCloseRequest] {
        upAfterEsc = starter().oUpdate->exists();
        starter().oUpdate->endWindow(true); // as another program's close request
        upAfterCloseRequest = starter().oUpdate->exists();
        user::click(*starter().oUpdate->occPushButton1);
    });
    updateCheck();
    EXPECT_TRUE(upAfterEsc);
    EXPECT_TRUE(upAfterCloseRequest);
    EXPECT_EQ(world.readFile("WVARO.EXE"), "new");
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"Hinweis: Update wurde erfolgreich durchgef\xFChrt !"}));
}

TEST_F(UpdateTest, InstallCopiesTheProgramItsNoteAndTheNewerLibrariesAndTellsEach) {
    file("DATEN/WVARO.EXE", "new program", 1);
    file("WVARO.EXE", "old", 50);
    file("DATEN/VAROVER.INF", "2.8", 1);
    file("DATEN/bBrw20.dll", "new browser", 1);
    file("bBrw20.dll", "old", 50);
    file("DATEN/bServ20.dll", "new server", 1);
    file("bServ20.dll", "old", 50);
    Seen seen;
    answerWith(seen, [](Update& d) { return d.occPushButton1; });
    updateCheck();
    // One box is shown for the program and one for each library copied, in that order.
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Hinweis: Update wurde erfolgreich durchgef\xFChrt !",
                           "Hinweis: Update von bBrw20.dll wurde erfolgreich durchgef\xFChrt !",
                           "Hinweis: Update von bServ20.dll wurde erfolgreich durchgef\xFChrt !"}));
    EXPECT_EQ(world.readFile("WVARO.EXE"), "new program");
    EXPECT_EQ(world.readFile("VAROVER.INF"), "2.8");
    EXPECT_EQ(world.readFile("bBrw20.dll"), "new browser");
    EXPECT_EQ(world.readFile("bServ20.dll"), "new server");
    // The copy keeps the master's time stamp, so the next check finds the two copies equal and
    // offers nothing.
    EXPECT_EQ(stampText("WVARO.EXE"), stampText("DATEN/WVARO.EXE"))
        << "the copy keeps the master's date and time";
    EXPECT_FALSE(starter().oUpdate->exists());

    starter().oUpdate.reset();
    updateCheck();
    EXPECT_EQ(starter().oUpdate, nullptr) << "the next start offers nothing";
}

// A request of the system to end the program while the install button copies the program, or
// while its success box waits for an answer, does not break the install off: the note and the
// library are copied as well, the boxes after the request end at once, and then the start ends
// as at any other box: MYQUIT runs and nothing is started.
TEST_F(UpdateTest, ARequestToEndDuringTheInstallLetsItFinishAndThenEndsTheStart) {
    // The manual clock measures the hour for which each queued answer would wait.
    varo::test::ManualClock clock{{platform::Date::fromYmd(2009, 12, 28), 8, 0, 0, 0}};
    const varo::test::ClockScope clockScope{clock};
    for (const bool duringTheCopy : {true, false}) {
        SCOPED_TRACE(duringTheCopy ? "during the copy" : "at the success box");
        file("DATEN/WVARO.EXE", "new program", 1);
        file("WVARO.EXE", "old program", 50);
        file("DATEN/VAROVER.INF", "2.8 neu", 1);
        file("VAROVER.INF", "2.8 alt", 50);
        file("DATEN/bServ20.dll", "neu", 1);
        file("bServ20.dll", "alt", 50);
        const std::size_t boxesBefore = boxes().size();
        // Nobody answers: each box would wait an hour on the test's clock.
        gui.op.answer(gui::box::idOk, hours(1));
        gui.op.answer(gui::box::idOk, hours(1));
        bool requested = false;
        const auto request = [&requested] {
            // The chunk hook fires for every copied chunk, so exchange lets only the first call
            // request the end.
            if (!std::exchange(requested, true)) {
                requestEnd(gui::LoopTarget::ofThisThread());
            }
        };
        const varo::test::ChunkHookScope hook([&](std::uint64_t) {
            if (duringTheCopy) {
                request();
            }
        });
        gui.op.then([&] {
            user::click(*starter().oUpdate->occPushButton1);
            if (!duringTheCopy) {
                // Posted, the request runs from the event loop while the success box waits.
                gui::post(request); // runs while the success box waits
            }
        });
        const auto before = clock.steady();
        EXPECT_EQ(runStarter(), 0);
        EXPECT_TRUE(requested);
        EXPECT_LT(clock.steady() - before, hours(1)) << "a box waited after the request";
        EXPECT_EQ(world.readFile("WVARO.EXE"), "new program");
        EXPECT_EQ(world.readFile("VAROVER.INF"), "2.8 neu");
        EXPECT_EQ(world.readFile("bServ20.dll"), "neu");
        // The second pass sees the boxes from the first, so only the boxes shown after boxesBefore
        // are compared.
        const std::vector<std::string> shown = boxes();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(boxesBefore),
                                           shown.end()),
                  (std::vector<std::string>{
                      "Hinweis: Update wurde erfolgreich durchgef\xFChrt !",
                      "Hinweis: Update von bServ20.dll wurde erfolgreich durchgef\xFChrt !"}));
        EXPECT_TRUE(starter().quitRun) << "the start ends as a refused one";
        EXPECT_FALSE(starter().mainProgramStarted);
        // No marker means the start handshake never ran.
        EXPECT_FALSE(fs::exists(world.hostPath() / "STARTOK$"));
        // The same reset as the fixture's, so the second pass starts fresh.
        starter() = {};
        endRequested() = false;
        platform::setDefaultDirectory("");
        platform::setSearchPath("");
    }
}

TEST_F(UpdateTest, InstallCopiesOnlyTheLibrariesThatAreNewerAndOnTheWorkstation) {
    // Offered for the browser library, while the workstation's program is newer than the master.
    file("DATEN/WVARO.EXE", "master program", 20);
    file("WVARO.EXE", "newer workstation program", 10);
    file("DATEN/bBrw20.dll", "new browser", 1);
    file("bBrw20.dll", "old", 50);
    file("DATEN/bServ20.dll", "older server", 50);
    file("bServ20.dll", "workstation server", 1);
    Seen seen;
    answerWith(seen, [](Update& d) { return d.occPushButton1; });
    updateCheck();
    EXPECT_EQ(world.readFile("WVARO.EXE"), "master program")
        << "the program is copied without a second comparison";
    EXPECT_EQ(world.readFile("bBrw20.dll"), "new browser");
    // The master server library is older, so it is not copied.
    EXPECT_EQ(world.readFile("bServ20.dll"), "workstation server");
    // The master has no VAROVER.INF, so none is made on the workstation.
    EXPECT_FALSE(fs::exists(world.hostPath() / "VAROVER.INF"));
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Hinweis: Update wurde erfolgreich durchgef\xFChrt !",
                           "Hinweis: Update von bBrw20.dll wurde erfolgreich durchgef\xFChrt !"}));

    // A library that the workstation does not have is not copied, however new the master.
    fs::remove(world.hostPath() / "bServ20.dll");
    file("DATEN/bServ20.dll", "new server", 1);
    // The browser library is made old again so that an offer is made again.
    file("bBrw20.dll", "old", 50);
    starter().oUpdate.reset();
    answerWith(seen, [](Update& d) { return d.occPushButton1; });
    updateCheck();
    EXPECT_EQ(world.readFile("bBrw20.dll"), "new browser");
    EXPECT_FALSE(fs::exists(world.hostPath() / "bServ20.dll"));
    // Two boxes came from the first install and two from this one: the program and bBrw20.dll.
    EXPECT_EQ(boxes().size(), 4u) << "no message about bServ20.dll";
}

TEST_F(UpdateTest, AProgramThatCannotBeReplacedStaysWholeAndNothingElseIsCopied) {
    file("DATEN/WVARO.EXE", "new program", 1);
    file("WVARO.EXE", "old program", 50);
    file("DATEN/VAROVER.INF", "2.8", 1);
    file("DATEN/bBrw20.dll", "new browser", 1);
    file("bBrw20.dll", "old", 50);
    // The shared pointer keeps the file open after the queued action returns, until the test
    // closes it.
    auto held = std::make_shared<platform::File>();
    gui.op.then([this, held] {
        // The program is in use while the copy runs.
        *held = platform::File::open(world.windowsPath() + "WVARO.EXE", platform::Access::read,
                                     platform::Share::denyAll);
        user::click(*starter().oUpdate->occPushButton1);
    });
    updateCheck();
    ASSERT_TRUE(held->isOpen());
    // It is closed before reading, because denyAll would otherwise block the read.
    held->close();
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"Hinweis: Zugriffsfehler auf die lokale WVARO.EXE !"}));
    EXPECT_EQ(world.readFile("WVARO.EXE"), "old program");
    EXPECT_EQ(world.readFile("bBrw20.dll"), "old");
    // The note is not copied after the program fails, and neither is the library.
    EXPECT_FALSE(fs::exists(world.hostPath() / "VAROVER.INF"));
    EXPECT_FALSE(starter().oUpdate->exists());
}

// A master that a writer keeps changing while the install button copies it (cp over the share)
// is not installed: the old program stays whole, and the next start offers the update again.
TEST_F(UpdateTest, AMasterThatKeepsChangingDuringTheCopyIsNotInstalledAndOfferedAgain) {
    // 200000 bytes take several chunks, so the hook can change the master between them.
    file("DATEN/WVARO.EXE", std::string(200000, 'n'), 1);
    file("WVARO.EXE", "old program", 1000);
    const fs::path master = world.hostPath() / "DATEN" / "WVARO.EXE";
    {
        const varo::test::ChunkHookScope hook(
            [master](std::uint64_t) { varo::test::changeHeldFile(master); });
        gui.op.then([] { user::click(*starter().oUpdate->occPushButton1); });
        updateCheck();
    }
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"Hinweis: Zugriffsfehler auf die lokale WVARO.EXE !"}));
    EXPECT_EQ(world.readFile("WVARO.EXE"), "old program");

    starter().oUpdate.reset();
    // Abbruch is enough here; the check only needs to see the offer made again.
    gui.op.then([] { user::click(*starter().oUpdate->occPushButton2); });
    updateCheck();
    EXPECT_NE(starter().oUpdate, nullptr) << "the next start offers the update again";
}

// An admin's copy that has emptied the master, written its first part and still holds it open:
// the install button leaves the old program whole and tells the access error, and the next start,
// after the writer has closed, installs the whole new program.
TEST_F(UpdateTest, AMasterStillBeingWrittenIsNotInstalledAndTheNextStartInstallsItWhole) {
    file("WVARO.EXE", "old program", 1000);
    const std::string whole(300000, 'n');
    // The writer holds the master open with only its first 100000 of 300000 bytes written.
    platform::File writer = platform::File::create(world.windowsPath() + "DATEN\\WVARO.EXE");
    ASSERT_TRUE(writer.isOpen());
    ASSERT_EQ(writer.write(whole.substr(0, 100000)), 100000u);
    gui.op.then([] { user::click(*starter().oUpdate->occPushButton1); });
    updateCheck();
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"Hinweis: Zugriffsfehler auf die lokale WVARO.EXE !"}));
    EXPECT_TRUE(world.readFile("WVARO.EXE") == "old program") << "the old program stays whole";

    // After the rest is written and the writer is closed, the master is whole and newer than the
    // 1000-hour-old workstation copy.
    ASSERT_EQ(writer.write(whole.substr(100000)), 200000u);
    writer.close();
    starter().oUpdate.reset();
    gui.op.then([] { user::click(*starter().oUpdate->occPushButton1); });
    updateCheck();
    // Boxes pile up, so the earlier access error is still first in the list.
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"Hinweis: Zugriffsfehler auf die lokale WVARO.EXE !",
                                        "Hinweis: Update wurde erfolgreich durchgef\xFChrt !"}));
    EXPECT_TRUE(world.readFile("WVARO.EXE") == whole) << "the whole new program";
}

} // namespace
} // namespace varo::starter::test
