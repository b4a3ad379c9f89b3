// What the Linux file service keeps that Windows has no word for.
#include "platform/files.hpp"
#include "platform/profile.hpp"
#include "tests/platform/file_faults.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varo::platform {
namespace {

namespace fs = std::filesystem;

TEST(FilesLinux, AProgramReplacedWithACopyStaysExecutable) {
    test::ScratchWorld world;
    world.writeFile("MASTER.EXE", "new");
    world.writeFile("PROG.EXE", "old");
    fs::permissions(world.hostPath() / "MASTER.EXE", fs::perms(0644));
    fs::permissions(world.hostPath() / "PROG.EXE", fs::perms(0750));
    ASSERT_TRUE(
        replaceWithCopy(world.windowsPath() + "MASTER.EXE", world.windowsPath() + "PROG.EXE"));
    EXPECT_EQ(world.readFile("PROG.EXE"), "new");
    EXPECT_EQ(fs::status(world.hostPath() / "PROG.EXE").permissions(), fs::perms(0750));
}

// A copy killed half-way really leaves its temporary file, under the name that the next copy
// to the same program looks for and removes.
TEST(FilesLinux, TheFileOfACopyKilledHalfWayIsRemovedByTheNextCopy) {
    test::ScratchWorld world;
    world.writeFile("MASTER.EXE", std::string(300000, 'n'));
    world.writeFile("PROG.EXE", "old");
    const std::string master = world.windowsPath() + "MASTER.EXE";
    const std::string program = world.windowsPath() + "PROG.EXE";
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        setCopyChunkHook([](std::uint64_t) { ::raise(SIGKILL); });
        replaceWithCopy(master, program);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    fs::path left;
    for (const auto& entry : fs::directory_iterator(world.hostPath())) {
        if (entry.path().filename().string().starts_with(".PROG.EXE." + std::to_string(killed))) {
            left = entry.path();
        }
    }
    ASSERT_FALSE(left.empty()) << "the killed copy left its file";

    ASSERT_TRUE(replaceWithCopy(master, program));
    EXPECT_EQ(world.readFile("PROG.EXE"), std::string(300000, 'n'));
    EXPECT_FALSE(fs::exists(left));
}

// Another process that holds a file open for writing as cp does (no lock, no sharing), from its
// start until it is let go.
class WriterProcess {
  public:
    explicit WriterProcess(const fs::path& file) {
        int opened[2];
        int hold[2];
        if (::pipe2(opened, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0 ||
            (pid_ = ::fork()) < 0) {
            ADD_FAILURE() << "no writer process";
            return;
        }
        if (pid_ == 0) {
            ::close(opened[0]);
            ::close(hold[1]);
            const char result = ::open(file.c_str(), O_WRONLY) >= 0 ? 'y' : 'n';
            [[maybe_unused]] const auto told = ::write(opened[1], &result, 1);
            char nothing = 0;
            [[maybe_unused]] const auto released = ::read(hold[0], &nothing, 1); // end of file
            ::_exit(0);
        }
        ::close(opened[1]);
        ::close(hold[0]);
        release_ = hold[1];
        char result = 'n';
        opened_ = ::read(opened[0], &result, 1) == 1 && result == 'y';
        ::close(opened[0]);
    }
    ~WriterProcess() {
        if (release_ >= 0) {
            ::close(release_);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;
    bool opened() const { return opened_; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool opened_ = false;
};

// A writer of another process that ignores our sharing (cp, an admin's copy) may not have written
// all it means to: a master that it holds open when the copy starts, or that it opened during the
// copy and still holds when the copy is done, is not put in place (32). Once it has let go, the
// master is copied.
TEST(FilesLinux, AMasterThatAnotherProcessHoldsForWritingIsNotCopied) {
    test::ScratchWorld world;
    const std::string whole(300000, 'n');
    world.writeFile("MASTER.EXE", whole);
    world.writeFile("PROG.EXE", "old");
    const fs::path hostMaster = world.hostPath() / "MASTER.EXE";
    const std::string master = world.windowsPath() + "MASTER.EXE";
    const std::string program = world.windowsPath() + "PROG.EXE";
    {
        const WriterProcess writer(hostMaster);
        ASSERT_TRUE(writer.opened());
        EXPECT_FALSE(replaceWithCopy(master, program));
        EXPECT_EQ(lastFileError(), winerror::sharingViolation);
    }
    {
        // A writer that reached the master by another name holds the same file.
        const fs::path otherName = world.hostPath() / "master.link";
        fs::create_hard_link(hostMaster, otherName);
        const WriterProcess writer(otherName);
        ASSERT_TRUE(writer.opened());
        EXPECT_FALSE(replaceWithCopy(master, program));
        EXPECT_EQ(lastFileError(), winerror::sharingViolation);
    }
    {
        std::unique_ptr<WriterProcess> writer;
        const test::ChunkHookScope hook([&](std::uint64_t) {
            if (!writer) {
                writer = std::make_unique<WriterProcess>(hostMaster);
            }
        });
        EXPECT_FALSE(replaceWithCopy(master, program));
        ASSERT_TRUE(writer && writer->opened());
        EXPECT_EQ(lastFileError(), winerror::sharingViolation);
    }
    EXPECT_EQ(world.readFile("PROG.EXE"), "old");
    ASSERT_TRUE(replaceWithCopy(master, program));
    EXPECT_TRUE(world.readFile("PROG.EXE") == whole);
}

// Runs a call that opens a FIFO on a thread of its own. When it has not returned after a bound
// that only a hang reaches, the test fails, and an open of the FIFO's other end lets the stuck
// call go on, so the test program ends.
template <typename Call> auto returnsWithoutHanging(const fs::path& fifo, Call call) {
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
        ADD_FAILURE() << "the open of a FIFO hangs";
        // A waiting open goes on once the other end has been opened at all, even if closed again.
        ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        result.wait();
    }
    return result.get();
}

// A FIFO in a file's place (WIN.INI, VARO.INI, a table, a bitmap) would make an open wait for a
// writer forever; it is refused as a file that may not be read.
TEST(FilesLinux, AFifoInAFilesPlaceIsRefusedAsAFileThatMayNotBeRead) {
    test::ScratchWorld world;
    const fs::path fifo = world.hostPath() / "VARO.INI";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string path = world.windowsPath() + "VARO.INI";

    for (const Access access : {Access::read, Access::write, Access::readWrite}) {
        const unsigned error = returnsWithoutHanging(
            fifo, [&] { return File::open(path, access).isOpen() ? 0u : lastFileError(); });
        EXPECT_EQ(error, winerror::accessDenied) << static_cast<int>(access);
    }
    EXPECT_EQ(returnsWithoutHanging(
                  fifo, [&] { return File::create(path).isOpen() ? 0u : lastFileError(); }),
              winerror::accessDenied);
    EXPECT_EQ(returnsWithoutHanging(fifo,
                                    [&] {
                                        return profile::readString(profile::Target::file(path),
                                                                   "Directories", "DBFDirectory",
                                                                   "none", 80);
                                    }),
              "none");
    EXPECT_FALSE(returnsWithoutHanging(fifo, [&] {
        return profile::writeString(profile::Target::file(path), "Directories", "DBFDirectory",
                                    "G:\\DATEN");
    })) << "a file that could not be read is not replaced";
    EXPECT_TRUE(fs::is_fifo(fifo));
}

} // namespace
} // namespace varo::platform
