// The file service as the programs see it. The same tests run natively on Linux and, built for
// Windows, under Wine: there the real Win32 file system answers, so the two must agree.
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "tests/platform/file_faults.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

namespace varo::platform {
namespace {

namespace fs = std::filesystem;

// Fixture for the file-service tests: each test gets its own ScratchWorld, reaches it through
// Windows-style paths from at(), and looks at the host's real names through hostNames(). The
// destructor clears the default directory and the search path that fileLookup consults, so one
// test's settings don't carry into the next.
class Files : public ::testing::Test {
  protected:
    ~Files() override {
        setDefaultDirectory("");
        setSearchPath("");
    }
    // windowsPath() is joined with no separator, so it ends in one; names may use either slash,
    // e.g. at("Data\\..\\z").
    std::string at(std::string_view name) const { return world.windowsPath() + std::string(name); }
    // A copy carries its source's date and time, as the directory listing gives them.
    void expectSameDateAndTime(std::string_view copy, std::string_view source) const {
        // A name without wildcards lists just that file, so one entry proves it exists; the
        // ASSERTs leave only this helper, before [0] is read.
        const auto copied = listDirectory(at(copy));
        const auto original = listDirectory(at(source));
        ASSERT_EQ(copied.size(), 1u) << copy;
        ASSERT_EQ(original.size(), 1u) << source;
        EXPECT_EQ(copied[0].date, original[0].date) << copy;
        EXPECT_EQ(copied[0].time, original[0].time) << copy;
    }
    // Names as the host stores them, in one directory of the scratch world.
    std::set<std::string> hostNames(const std::string& relative = "") const {
        // Read through std::filesystem and not the service, so the set holds the spelling actually
        // stored; an empty relative means the world's top directory.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(world.hostPath() / relative)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    test::ScratchWorld world;
};

// A set makes the comparison independent of the order the listing returns.
std::set<std::string> namesOf(const std::vector<DirectoryEntry>& entries) {
    std::set<std::string> names;
    for (const auto& entry : entries) {
        names.insert(entry.name);
    }
    return names;
}

// The file is stored as "Data/Konst.dbf"; every lookup below spells it differently, with
// backslashes or forward slashes.
TEST_F(Files, ExistingNamesAreFoundWithoutRegardToCase) {
    world.writeFile("Data/Konst.dbf", "abc");
    EXPECT_TRUE(fileExists(at("DATA\\KONST.DBF")));
    EXPECT_TRUE(fileExists(at("data/konst.Dbf")));
    EXPECT_TRUE(directoryExists(at("dAtA")));
    EXPECT_TRUE(directoryExists(at("dAtA\\")));
    // fileExists and directoryExists each answer only for their own kind of entry.
    EXPECT_FALSE(fileExists(at("DATA"))) << "a directory is not a file";
    EXPECT_FALSE(directoryExists(at("Data\\Konst.dbf")));
    File file = File::open(at("DATA\\KONST.DBF"), Access::read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.read(10), "abc");
}

// Creating "DATA\\NewFile.Txt" must reuse the existing "Data" rather than add a "DATA" beside it,
// and must store the new name as spelled.
TEST_F(Files, CreationKeepsTheSpellingAndFindsExistingDirectories) {
    world.writeFile("Data/old.txt", "");
    ASSERT_TRUE(File::create(at("DATA\\NewFile.Txt")).isOpen());
    EXPECT_EQ(hostNames("Data"), (std::set<std::string>{"NewFile.Txt", "old.txt"}));
    EXPECT_FALSE(hostNames().contains("DATA"));

    EXPECT_TRUE(makeDirectory(at("MixedCase")));
    EXPECT_TRUE(hostNames().contains("MixedCase"));
    // A name differing only in case counts as the same directory.
    EXPECT_FALSE(makeDirectory(at("MIXEDCASE")));
    EXPECT_EQ(lastFileError(), winerror::alreadyExists);
    // makeDirectory makes no intermediate directories: a missing parent gives pathNotFound.
    EXPECT_FALSE(makeDirectory(at("Missing\\Deeper")));
    EXPECT_EQ(lastFileError(), winerror::pathNotFound);
}

TEST_F(Files, RelativePathsFollowTheCurrentDirectory) {
    world.writeFile("top.txt", "t");
    world.writeFile("Data/inner.txt", "i");
    ASSERT_TRUE(setCurrentDirectory(at("Data")));
    // The drive, ":\\", the current directory and a closing backslash rebuild the full path, so
    // currentDirectory() carries neither drive nor leading or trailing backslash.
    EXPECT_TRUE(equalsIgnoreCase(std::string{currentDrive()} + ":\\" + currentDirectory() + "\\",
                                 at("Data\\")));
    EXPECT_TRUE(fileExists("inner.txt"));
    EXPECT_TRUE(fileExists(".\\INNER.TXT"));
    EXPECT_TRUE(fileExists("..\\top.txt"));
    EXPECT_TRUE(fileExists("..\\Data\\..\\top.txt"));
    // top.txt lies one level up, so it isn't found from Data.
    EXPECT_FALSE(fileExists("top.txt"));

    // absolutePath resolves "." and "..", turns "/" into "\\" and keeps a trailing backslash, all
    // without the path having to exist.
    EXPECT_TRUE(equalsIgnoreCase(absolutePath("..\\x.txt"), at("x.txt")));
    EXPECT_TRUE(equalsIgnoreCase(absolutePath("sub\\.\\y"), at("Data\\sub\\y")));
    EXPECT_TRUE(equalsIgnoreCase(absolutePath("sub/y"), at("Data\\sub\\y")));
    EXPECT_TRUE(equalsIgnoreCase(absolutePath("sub\\"), at("Data\\sub\\")));
    EXPECT_TRUE(equalsIgnoreCase(absolutePath(at("Data\\..\\z")), at("z")));
    // A lone backslash is the root of the current drive.
    EXPECT_EQ(absolutePath("\\"), std::string{currentDrive()} + ":\\");
    // A path naming its drive is resolved from the text alone: C:\\A need not exist.
    EXPECT_EQ(absolutePath("C:\\A\\..\\B"), "C:\\B");

    // A missing directory here reports fileNotFound, not the pathNotFound that opens report.
    EXPECT_FALSE(setCurrentDirectory(at("Missing")));
    EXPECT_EQ(lastFileError(), winerror::fileNotFound);
}

TEST_F(Files, ProgramAndWindowsDirectories) {
    const std::string program = programDirectory();
    // At least "X:\\": a drive letter, a colon and a closing backslash.
    ASSERT_GE(program.size(), 3u);
    EXPECT_EQ(program[1], ':');
    EXPECT_EQ(program.back(), '\\');
    EXPECT_TRUE(directoryExists(program));
    // The test binary is named with or without ".exe", so both the native Linux build and the
    // Windows build pass.
    EXPECT_TRUE(fileExists(program + "platform_tests") ||
                fileExists(program + "platform_tests.exe"));
    EXPECT_TRUE(directoryExists(windowsDirectory()));
}

TEST_F(Files, FileLookupSearchesDefaultDirectoryThenSearchPath) {
    world.writeFile("A.TXT", "");
    world.writeFile("D1/B.TXT", "");
    world.writeFile("D2/C.TXT", "");
    world.writeFile("SUB/x", "");

    // No search path is set yet, so B.TXT in D1 stays unseen.
    EXPECT_TRUE(fileLookup("a.txt")) << "no default directory: the current one";
    EXPECT_FALSE(fileLookup("B.TXT"));
    EXPECT_FALSE(fileLookup("SUB")) << "a directory is not a file";
    // An empty name is never found.
    EXPECT_FALSE(fileLookup(""));

    setDefaultDirectory(at("D1"));
    EXPECT_TRUE(fileLookup("B.TXT"));
    EXPECT_FALSE(fileLookup("A.TXT")) << "the default directory replaces the current one";
    // The ".\\" prefix keeps the default directory and search path out of it, so A.TXT is found in
    // the current directory.
    EXPECT_TRUE(fileLookup(".\\A.TXT")) << "a directory part is tested unchanged";
    EXPECT_TRUE(fileLookup(at("A.TXT")));
    // B.TXT lies in the default directory, but ".\\" points at the current one.
    EXPECT_FALSE(fileLookup(".\\B.TXT"));

    // Entries are split at ";": a missing directory, a space before an entry and empty entries
    // don't stop D2 from being searched.
    setSearchPath("C:\\NOWHERE; " + at("D2") + ";;");
    EXPECT_TRUE(fileLookup("C.TXT"));
    // The default directory still applies while a search path is set; the path adds to it.
    EXPECT_TRUE(fileLookup("B.TXT"));
    EXPECT_FALSE(fileLookup("D.TXT"));

    // A trailing backslash on the default directory gives the same lookups.
    setDefaultDirectory(at("D1\\"));
    EXPECT_TRUE(fileLookup("b.txt"));
    setDefaultDirectory("");
    // With the default cleared, the current directory applies again, and the search path stays in
    // force.
    EXPECT_TRUE(fileLookup("A.TXT"));
    EXPECT_TRUE(fileLookup("C.TXT"));
}

TEST_F(Files, ListingMatchesWildcardsAndSkipsDirectories) {
    world.writeFile("A1.TXT", "one");
    world.writeFile("A2.TXT", "");
    world.writeFile("B1.DBF", "");
    world.writeFile("B1.DBT", "");
    world.writeFile("NOEXT", "");
    // This makes a directory named DIR.TXT, which "*.TXT" would match; it is absent from every
    // expected set because listings leave out directories.
    world.writeFile("DIR.TXT/inside", "");
    using Names = std::set<std::string>;
    // "*" and "*.*" both take in NOEXT, a name with no dot.
    const Names all{"A1.TXT", "A2.TXT", "B1.DBF", "B1.DBT", "NOEXT"};
    const struct {
        const char* pattern;
        Names names;
    } cases[] = {
        {"*.TXT", {"A1.TXT", "A2.TXT"}},
        {"a?.txt", {"A1.TXT", "A2.TXT"}},
        {"B1.DB*", {"B1.DBF", "B1.DBT"}},
        {"*1.*", {"A1.TXT", "B1.DBF", "B1.DBT"}},
        {"*.*", all},
        {"*", all},
        {"noext", {"NOEXT"}},
        {"X*.TXT", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(namesOf(listDirectory(at(c.pattern))), c.names) << c.pattern;
    }

    // An exact name in lower case returns the stored spelling and the size in bytes: "one" gives
    // 3.
    const auto one = listDirectory(at("a1.txt"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "A1.TXT");
    EXPECT_EQ(one[0].size, 3u);

    // A listing that finds nothing reports fileNotFound when the directory exists and pathNotFound
    // when it doesn't.
    EXPECT_TRUE(listDirectory(at("X*.TXT")).empty());
    EXPECT_EQ(lastFileError(), winerror::fileNotFound);
    EXPECT_TRUE(listDirectory(at("Missing\\*.TXT")).empty());
    EXPECT_EQ(lastFileError(), winerror::pathNotFound);
}

// Seconds since the start of the day numbering, for comparing readings across midnight.
long long secondsOf(Date date, const std::string& time) {
    // The time text is "HH:MM:SS", its fields at offsets 0, 3 and 6; day number 10 and "01:02:03"
    // give 864000 + 3600 + 120 + 3 = 867723.
    return date.dayNumber() * 86400LL + std::stoi(time.substr(0, 2)) * 3600 +
           std::stoi(time.substr(3, 2)) * 60 + std::stoi(time.substr(6, 2));
}

TEST_F(Files, ListingGivesTheLocalTimeOfTheLastWrite) {
    // Clock readings taken on both sides of the write bound the time the listing may report.
    const LocalTime before = systemClock().now();
    world.writeFile("T.TXT", "x");
    const LocalTime after = systemClock().now();
    const auto entries = listDirectory(at("T.TXT"));
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].time.size(), 8u);
    EXPECT_EQ(entries[0].time[2], ':');
    EXPECT_EQ(entries[0].time[5], ':');
    const long long written = secondsOf(entries[0].date, entries[0].time);
    // Two seconds of slack on each side let a time cut to whole seconds still fall inside the
    // bounds.
    EXPECT_GE(written, secondsOf(before.date, timeText(before)) - 2);
    EXPECT_LE(written, secondsOf(after.date, timeText(after)) + 2);
}

TEST_F(Files, CopyOverwritesAndKeepsDateAndTime) {
    world.writeFile("SRC.TXT", "new");
    world.writeFile("DST.TXT", "old old old");
    // Fifty hours back puts the source on another date, so a copy stamped with the current time
    // would differ in date, not just in seconds.
    fs::last_write_time(world.hostPath() / "SRC.TXT",
                        fs::file_time_type::clock::now() - std::chrono::hours(50));
    // The shorter "new" over "old old old" checks that the target is replaced, not overwritten at
    // its start.
    ASSERT_TRUE(copyFile(at("src.txt"), at("DST.TXT")));
    EXPECT_EQ(world.readFile("DST.TXT"), "new");
    expectSameDateAndTime("DST.TXT", "SRC.TXT");

    // A failed copy creates no target.
    EXPECT_FALSE(copyFile(at("NONE.TXT"), at("X.TXT")));
    EXPECT_EQ(lastFileError(), winerror::fileNotFound);
    EXPECT_FALSE(fileExists(at("X.TXT")));
    EXPECT_FALSE(copyFile(at("SRC.TXT"), at("NoDir\\X.TXT")));
    EXPECT_EQ(lastFileError(), winerror::pathNotFound);
}

TEST_F(Files, CopyOntoAFileHeldByAnotherOpenIsRefused) {
    world.writeFile("SRC.TXT", "new");
    world.writeFile("DST.TXT", "old");
    File held = File::open(at("DST.TXT"), Access::read, Share::denyAll);
    ASSERT_TRUE(held.isOpen());
    EXPECT_FALSE(copyFile(at("SRC.TXT"), at("DST.TXT")));
    EXPECT_EQ(lastFileError(), winerror::sharingViolation);
    // Only the refusal is checked here; the error code is left open.
    EXPECT_FALSE(copyFile(at("SRC.TXT"), at("SRC.TXT"))) << "a file cannot be copied onto itself";
    held.close(); // Windows would not let the test read the file while it is held
    EXPECT_EQ(world.readFile("DST.TXT"), "old");
    EXPECT_EQ(world.readFile("SRC.TXT"), "new");
}

TEST_F(Files, ReplaceWithCopyPutsTheWholeCopyInPlaceWithDateAndTime) {
    // 200000 bytes check that nothing is lost or cut off on the way to the target.
    world.writeFile("W/MASTER.EXE", std::string(200000, 'n'));
    world.writeFile("W/PROG.EXE", "old");
    fs::last_write_time(world.hostPath() / "W" / "MASTER.EXE",
                        fs::file_time_type::clock::now() - std::chrono::hours(50));
    // The names from before the copy show that no temporary file is left beside the target.
    const std::set<std::string> before = hostNames("W");
    ASSERT_TRUE(replaceWithCopy(at("W\\master.exe"), at("W\\PROG.EXE")));
    EXPECT_EQ(world.readFile("W/PROG.EXE"), std::string(200000, 'n'));
    expectSameDateAndTime("W\\PROG.EXE", "W\\MASTER.EXE");
    EXPECT_EQ(hostNames("W"), before) << "no temporary file stays behind";

    // A target that doesn't exist yet is created.
    ASSERT_TRUE(replaceWithCopy(at("W\\MASTER.EXE"), at("W\\NEW.EXE")));
    EXPECT_EQ(world.readFile("W/NEW.EXE"), std::string(200000, 'n'));
}

TEST_F(Files, AFailedReplaceWithCopyLeavesTheTargetAsItWas) {
    world.writeFile("W/MASTER.EXE", "new");
    world.writeFile("W/PROG.EXE", "old");
    const std::set<std::string> before = hostNames("W");
    EXPECT_FALSE(replaceWithCopy(at("W\\NONE.EXE"), at("W\\PROG.EXE")));
    EXPECT_EQ(lastFileError(), winerror::fileNotFound);
    EXPECT_FALSE(replaceWithCopy(at("W\\MASTER.EXE"), at("W\\NoDir\\PROG.EXE")));
    EXPECT_EQ(lastFileError(), winerror::pathNotFound);
    {
        File held = File::open(at("W\\PROG.EXE"), Access::read, Share::denyAll);
        ASSERT_TRUE(held.isOpen());
        EXPECT_FALSE(replaceWithCopy(at("W\\MASTER.EXE"), at("W\\PROG.EXE")));
        // Only that some error is set is checked for a held target.
        EXPECT_NE(lastFileError(), 0u);
    }
    EXPECT_EQ(world.readFile("W/PROG.EXE"), "old");
    // The temporary file of the refused attempt is gone too.
    EXPECT_EQ(hostNames("W"), before) << "the temporary file is removed";
}

// An admin's copy that has written the first part of the master and holds it open: a master held
// for writing when the copy starts is not copied (a sharing violation, the target as it was), also
// when the writer lets it go during the copy. Readers do not stand in the way.
TEST_F(Files, ReplaceWithCopyRefusesAMasterThatAWriterHoldsOpen) {
    const std::string whole(300000, 'n');
    const std::string master = at("W\\MASTER.EXE");
    // Three ways of holding the master open for writing, each tried with the writer kept open and
    // with it closed during the copy.
    const struct {
        const char* writer;
        std::function<File()> open;
    } writers[] = {
        {"a copy that empties the master", [&] { return File::create(master); }},
        {"an open for writing", [&] { return File::open(master, Access::write); }},
        {"an open for reading and writing that denies writers",
         [&] { return File::open(master, Access::readWrite, Share::denyWrite); }},
    };
    // The master starts empty; each writer writes its first 100000 bytes.
    world.writeFile("W/MASTER.EXE", "");
    world.writeFile("W/PROG.EXE", "old");
    const std::set<std::string> names = hostNames("W");
    for (const auto& w : writers) {
        for (const bool letGoDuringTheCopy : {false, true}) {
            SCOPED_TRACE(std::string(w.writer) + (letGoDuringTheCopy ? ", let go" : ", held"));
            // PROG.EXE is rewritten each round, so every round starts from "old".
            world.writeFile("W/PROG.EXE", "old");
            File writer = w.open();
            ASSERT_TRUE(writer.isOpen());
            // seek(0) puts each writer's bytes at the start, whichever way it opened the master.
            ASSERT_EQ(writer.seek(0), 0);
            ASSERT_EQ(writer.write(whole.substr(0, 100000)), 100000u);
            // The hook runs during the copy; closing the writer there shows that a master held for
            // writing when the copy began is refused even after the writer lets go.
            const test::ChunkHookScope hook([&](std::uint64_t) {
                if (letGoDuringTheCopy) {
                    writer.close();
                }
            });
            EXPECT_FALSE(replaceWithCopy(master, at("W\\PROG.EXE")));
            EXPECT_EQ(lastFileError(), winerror::sharingViolation);
            // == inside EXPECT_TRUE keeps a failure from printing file contents up to 100000 bytes
            // long.
            EXPECT_TRUE(world.readFile("W/PROG.EXE") == "old") << "the target as it was";
            EXPECT_EQ(hostNames("W"), names) << "no temporary file stays behind";
        }
    }

    world.writeFile("W/MASTER.EXE", whole);
    // A reader holding the master doesn't stop the copy.
    File reader = File::open(master, Access::read);
    ASSERT_TRUE(reader.isOpen());
    ASSERT_TRUE(replaceWithCopy(master, at("W\\PROG.EXE")));
    EXPECT_TRUE(world.readFile("W/PROG.EXE") == whole);
}

// A writer that ignores the copy's sharing changes the master in the middle of the copy: the
// target gets the whole of the master as it now is, with its date and time, or, while the master
// keeps changing, stays as it was. Never a mix of two versions.
TEST_F(Files, ReplaceWithCopyNeverPutsAMasterThatChangedDuringTheCopyInPlace) {
    world.writeFile("W/MASTER.EXE", std::string(300000, 'n'));
    world.writeFile("W/PROG.EXE", "old");
    const fs::path master = world.hostPath() / "W" / "MASTER.EXE";
    const std::set<std::string> names = hostNames("W");
    // Each chunk hook call spends one of changesLeft; copied < 300000 makes the change fall before
    // the whole master has been copied.
    int changesLeft = 0;
    const test::ChunkHookScope hook([&](std::uint64_t copied) {
        if (changesLeft > 0 && copied < 300000) {
            --changesLeft;
            // changeHeldFile rewrites every byte in place at the same size, so only the content
            // shows the change.
            test::changeHeldFile(master);
        }
    });

    // After one change, the result must be the changed master, with its date and time.
    changesLeft = 1;
    ASSERT_TRUE(replaceWithCopy(at("W\\MASTER.EXE"), at("W\\PROG.EXE")));
    EXPECT_EQ(changesLeft, 0);
    EXPECT_TRUE(world.readFile("W/PROG.EXE") == world.readFile("W/MASTER.EXE"))
        << "the copy is the master as it is now, not a mix of two versions";
    expectSameDateAndTime("W\\PROG.EXE", "W\\MASTER.EXE");

    const std::string installed = world.readFile("W/PROG.EXE");
    const auto installedDate = listDirectory(at("W\\PROG.EXE")).at(0).date;
    // With 1000 changes left, the master changes again on every chunk the test reaches, so the
    // copy never gets one steady version and must give up.
    changesLeft = 1000;
    EXPECT_FALSE(replaceWithCopy(at("W\\MASTER.EXE"), at("W\\PROG.EXE")));
    EXPECT_EQ(lastFileError(), winerror::sharingViolation);
    EXPECT_TRUE(world.readFile("W/PROG.EXE") == installed) << "the installed copy stays whole";
    // The date from the first round stays: the refused copy touched nothing.
    EXPECT_EQ(listDirectory(at("W\\PROG.EXE")).at(0).date, installedDate);
    EXPECT_EQ(hostNames("W"), names) << "no temporary file stays behind";
}

// A copy killed half-way leaves its temporary file beside the program; the next copy to the same
// program removes it, but not the file of a copy that still runs, nor one of another program.
TEST_F(Files, ReplaceWithCopyRemovesTheTemporaryFilesOfEndedCopiesOnly) {
    world.writeFile("MASTER.EXE", "new");
    world.writeFile("PROG.EXE", "old");
    // endedProcessId gives the id of a process that has exited; runningProcessId gives this
    // process's id.
    const std::string ended = std::to_string(test::endedProcessId());
    // Temporary files are named "." + target name + "." + process id + "." + counter + ".tmp".
    const std::string left = ".PROG.EXE." + ended + ".0.tmp";
    const std::string running =
        ".PROG.EXE." + std::to_string(test::runningProcessId()) + ".999.tmp";
    const std::string otherProgram = ".OTHER.EXE." + ended + ".0.tmp";
    for (const std::string& name : {left, running, otherProgram}) {
        world.writeFile(name, "partial");
    }
    ASSERT_TRUE(replaceWithCopy(at("MASTER.EXE"), at("PROG.EXE")));
    EXPECT_EQ(world.readFile("PROG.EXE"), "new");
    // Only the leftover of an ended process for this same target is removed.
    EXPECT_FALSE(fs::exists(world.hostPath() / left));
    EXPECT_TRUE(fs::exists(world.hostPath() / running));
    EXPECT_TRUE(fs::exists(world.hostPath() / otherProgram));
}

TEST_F(Files, RenameRefusesAnExistingTarget) {
    world.writeFile("A.TXT", "a");
    world.writeFile("B.TXT", "b");
    world.writeFile("Sub/keep", "");
    // The target differs from B.TXT only in case and still counts as existing; both files keep
    // their content.
    EXPECT_FALSE(renameFile(at("A.TXT"), at("b.txt")));
    EXPECT_EQ(lastFileError(), winerror::alreadyExists);
    EXPECT_EQ(world.readFile("A.TXT"), "a");
    EXPECT_EQ(world.readFile("B.TXT"), "b");

    // Renaming also moves the file into another directory, found without regard to case, and keeps
    // the new spelling "Moved.txt".
    ASSERT_TRUE(renameFile(at("a.txt"), at("SUB\\Moved.txt")));
    EXPECT_FALSE(fileExists(at("A.TXT")));
    EXPECT_EQ(world.readFile("Sub/Moved.txt"), "a");

    // A.TXT is gone after the move, so the source isn't found.
    EXPECT_FALSE(renameFile(at("A.TXT"), at("C.TXT")));
    EXPECT_EQ(lastFileError(), winerror::fileNotFound);
}

TEST_F(Files, EraseRemovesFilesThatNobodyHolds) {
    world.writeFile("A.TXT", "a");
    ASSERT_TRUE(eraseFile(at("a.txt")));
    EXPECT_FALSE(fileExists(at("A.TXT")));
    // Erasing twice fails the second time with fileNotFound.
    EXPECT_FALSE(eraseFile(at("A.TXT")));
    EXPECT_EQ(lastFileError(), winerror::fileNotFound);
    EXPECT_FALSE(eraseFile(at("Missing\\A.TXT")));
    EXPECT_EQ(lastFileError(), winerror::pathNotFound);
}

TEST_F(Files, AnOpenFileCannotBeErasedOrRenamed) {
    world.writeFile("OPEN.DBF", "data");
    // Even a reader that denies nothing stops erase and rename, as on Windows.
    File reader = File::open(at("OPEN.DBF"), Access::read, Share::denyNone);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_FALSE(eraseFile(at("OPEN.DBF")));
    EXPECT_EQ(lastFileError(), winerror::sharingViolation);
    EXPECT_FALSE(renameFile(at("OPEN.DBF"), at("OTHER.DBF")));
    EXPECT_EQ(lastFileError(), winerror::sharingViolation);
    reader.close();
    EXPECT_TRUE(eraseFile(at("OPEN.DBF")));
}

TEST_F(Files, AFileHeldWithDenyAllRefusesEveryOtherOpen) {
    world.writeFile("LOG.TXT", "kept");
    File held = File::open(at("LOG.TXT"), Access::readWrite, Share::denyAll);
    ASSERT_TRUE(held.isOpen());
    // All nine combinations of access and sharing are refused while denyAll holds the file.
    for (Access access : {Access::read, Access::write, Access::readWrite}) {
        for (Share share : {Share::denyNone, Share::denyWrite, Share::denyAll}) {
            EXPECT_FALSE(File::open(at("log.txt"), access, share).isOpen());
            EXPECT_EQ(lastFileError(), winerror::sharingViolation);
        }
    }
    EXPECT_FALSE(File::create(at("LOG.TXT")).isOpen());
    EXPECT_EQ(lastFileError(), winerror::sharingViolation);
    held.close();
    // The refused create also left the content alone.
    EXPECT_EQ(world.readFile("LOG.TXT"), "kept") << "a refused create must not empty the file";
    EXPECT_TRUE(File::open(at("LOG.TXT"), Access::readWrite).isOpen());
}

TEST_F(Files, SharingOpensCoexistAndWritersThatDenyWritingExcludeEachOther) {
    world.writeFile("F.TXT", "");
    // Two opens that deny nothing coexist, one of them writing.
    File first = File::open(at("F.TXT"), Access::read, Share::denyNone);
    File second = File::open(at("F.TXT"), Access::readWrite, Share::denyNone);
    EXPECT_TRUE(first.isOpen());
    EXPECT_TRUE(second.isOpen());
    first.close();
    second.close();

    File writer = File::open(at("F.TXT"), Access::readWrite, Share::denyWrite);
    ASSERT_TRUE(writer.isOpen());
    // A writer denying writes refuses a second such writer and a plain write open alike.
    EXPECT_FALSE(File::open(at("F.TXT"), Access::readWrite, Share::denyWrite).isOpen());
    EXPECT_EQ(lastFileError(), winerror::sharingViolation);
    EXPECT_FALSE(File::open(at("F.TXT"), Access::write, Share::denyNone).isOpen());
    EXPECT_EQ(lastFileError(), winerror::sharingViolation);
}

TEST_F(Files, OpenFailuresCarryWindowsCodes) {
    world.writeFile("Dir/x", "");
    world.writeFile("HERE.TXT", "");
    EXPECT_FALSE(File::open(at("NONE.TXT"), Access::read).isOpen());
    EXPECT_EQ(lastFileError(), winerror::fileNotFound);
    EXPECT_FALSE(File::open(at("NoDir\\NONE.TXT"), Access::read).isOpen());
    EXPECT_EQ(lastFileError(), winerror::pathNotFound);
    // A directory opened or created as a file gives accessDenied.
    EXPECT_FALSE(File::open(at("Dir"), Access::read).isOpen());
    EXPECT_EQ(lastFileError(), winerror::accessDenied);
    EXPECT_FALSE(File::create(at("Dir")).isOpen());
    EXPECT_EQ(lastFileError(), winerror::accessDenied);
    // createNew on an existing name gives fileExists, a code distinct from the alreadyExists of
    // makeDirectory and renameFile.
    EXPECT_FALSE(File::createNew(at("here.txt")).isOpen());
    EXPECT_EQ(lastFileError(), winerror::fileExists);
    EXPECT_TRUE(File::open(at("HERE.TXT"), Access::read).isOpen());
    // A successful open sets lastFileError back to 0.
    EXPECT_EQ(lastFileError(), 0u);
}

TEST_F(Files, ReadWriteAndSeek) {
    world.writeFile("F.TXT", "old content");
    File file = File::create(at("F.TXT"));
    ASSERT_TRUE(file.isOpen());
    // seekEnd returns the new offset, here the size: 0 after create emptied the old content.
    EXPECT_EQ(file.seekEnd(), 0) << "create empties an existing file";
    EXPECT_EQ(file.write("hello"), 5u);
    EXPECT_EQ(file.seek(1), 1);
    EXPECT_EQ(file.read(3), "ell");
    EXPECT_EQ(file.seekEnd(), 5);
    // A read at the end returns an empty string.
    EXPECT_EQ(file.read(10), "");
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(world.readFile("F.TXT"), "hello");
}

TEST_F(Files, EnvironmentNamesIgnoreCase) {
    const auto path = environment("PATH");
    ASSERT_TRUE(path.has_value());
    // Names are matched without regard to case, so "path" gives PATH's value.
    EXPECT_EQ(environment("path"), path);
    EXPECT_FALSE(environment("VARO_NOT_SET_ANYWHERE_4711").has_value());
}

} // namespace
} // namespace varo::platform
