#include "platform/process.hpp"

#include "platform/linux/proc_files.hpp"

#include "tests/platform/wait_for_file.hpp"
#include "tests/support/test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace varo::platform {
namespace {

namespace fs = std::filesystem;

fs::path helperProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "run_marker";
}

TEST(CommandLineLinux, RebuiltCommandLineSplitsIntoTheArguments) {
    const std::vector<std::string> original = splitCommandLine(rawCommandLine());
    const std::vector<std::string> arguments = {"/opt/varo programs/wvaroserial",
                                                "AUTOSTART",
                                                "",
                                                "two words",
                                                R"(say "hi")",
                                                R"(C:\ends\with\)",
                                                R"(C:\ends with\)",
                                                R"(\\"\)",
                                                "tab\there",
                                                "M\xC3\xBCller"};
    std::vector<const char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    setCommandLineArguments(static_cast<int>(argv.size()), argv.data());
    std::vector<std::string> expected = arguments;
    expected.back() = "M\xFCller"; // host UTF-8 becomes the programs' ANSI
    EXPECT_EQ(splitCommandLine(rawCommandLine()), expected) << rawCommandLine();

    std::vector<const char*> originalArgv;
    for (const auto& argument : original) {
        originalArgv.push_back(argument.c_str());
    }
    setCommandLineArguments(static_cast<int>(originalArgv.size()), originalArgv.data());
}

TEST(RunCommandLinux, FindsAProgramInTheCurrentDirectoryInAnyCase) {
    test::ScratchWorld world;
    fs::copy_file(helperProgram(), world.hostPath() / "Copied.exe");
    ASSERT_TRUE(runCommand(R"(.\COPIED first.txt 1)"));
    ASSERT_TRUE(runCommand("copied.EXE second.txt 2"));
    // A Linux program has no ".EXE": a name with that ending finds it without the ending too.
    fs::copy_file(helperProgram(), world.hostPath() / "Native");
    ASSERT_TRUE(runCommand("NATIVE.EXE third.txt 3"));
    ASSERT_TRUE(runCommand(R"(".\native.Exe" fourth.txt 4)"));
    EXPECT_FALSE(runCommand("NATIVE.EX"));
    EXPECT_EQ(test::waitForFileContent(world.hostPath() / "first.txt"), "1\n");
    EXPECT_EQ(test::waitForFileContent(world.hostPath() / "second.txt"), "2\n");
    EXPECT_EQ(test::waitForFileContent(world.hostPath() / "third.txt"), "3\n");
    EXPECT_EQ(test::waitForFileContent(world.hostPath() / "fourth.txt"), "4\n");
}

TEST(RunCommandLinux, LeavesNoChildProcessBehind) {
    test::ScratchWorld world;
    ASSERT_TRUE(runCommand("run_marker done.txt"));
    ASSERT_TRUE(test::waitForFile(world.hostPath() / "done.txt"));
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// An open serial port or log file must not stay open in the started program (the restarted
// converter could not open its port while the new instance still held it).
TEST(RunCommandLinux, StartedProgramGetsNoOpenFiles) {
    test::ScratchWorld world;
    world.writeFile("held-open.txt", "x");
    const int held = open((world.hostPath() / "held-open.txt").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    const bool started =
        runCommand(R"(sh -c "ls -l /proc/$$/fd/ > fds.part && mv fds.part fds.txt")");
    close(held);
    ASSERT_TRUE(started);
    ASSERT_TRUE(test::waitForFile(world.hostPath() / "fds.txt"));
    EXPECT_EQ(world.readFile("fds.txt").find("held-open"), std::string::npos)
        << world.readFile("fds.txt");
}

// What a program that runCommand starts tells of its signals: grep's lines SigBlk (blocked) and
// SigIgn (ignored) of its own status, on the standard output that it gets from here; nullopt when
// it could not be started.
std::optional<std::string> signalsOfAStartedProgram() {
    int report[2];
    if (pipe(report) != 0) {
        return std::nullopt;
    }
    const int output = dup(STDOUT_FILENO);
    dup2(report[1], STDOUT_FILENO);
    close(report[1]);
    const bool started = runCommand(R"#(grep -E "^Sig(Blk|Ign)" /proc/self/status)#");
    dup2(output, STDOUT_FILENO);
    close(output);
    std::string told;
    char buffer[256];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) {
        told.append(buffer, static_cast<std::size_t>(got)); // to the end: grep has ended
    }
    close(report[0]);
    return started ? std::optional(told) : std::nullopt;
}

// The programs ignore SIGPIPE and SIGXFSZ and block the requests to end that their termination
// watch takes; a program they start must get none of that (a main program that SIGTERM could
// not end, or that a file size limit fails instead of ends), nor the hangup that a start under
// nohup ignores.
TEST(RunCommandLinux, StartedProgramGetsTheDefaultSignalHandling) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction pipeBefore {};
    struct sigaction fileSizeBefore {};
    struct sigaction hangupBefore {};
    sigaction(SIGPIPE, &ignore, &pipeBefore);
    sigaction(SIGXFSZ, &ignore, &fileSizeBefore);
    sigaction(SIGHUP, &ignore, &hangupBefore);
    sigset_t requests;
    sigset_t maskBefore;
    sigemptyset(&requests);
    sigaddset(&requests, SIGTERM);
    sigaddset(&requests, SIGINT);
    sigaddset(&requests, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &requests, &maskBefore);
    const auto told = signalsOfAStartedProgram();
    pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    sigaction(SIGHUP, &hangupBefore, nullptr);
    sigaction(SIGXFSZ, &fileSizeBefore, nullptr);
    sigaction(SIGPIPE, &pipeBefore, nullptr);
    ASSERT_TRUE(told);
    // SIGPIPE and SIGXFSZ, which the programs ignore, are handled by default again; SIGHUP,
    // ignored by whoever started us (nohup), stays ignored.
    EXPECT_EQ(*told, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000001\n");
}

// A signal of a failing write that whoever started the program ignored already (`trap '' PIPE
// XFSZ` before the start) stays ignored for the programs it starts, as SIGHUP under nohup does;
// one that only the program itself ignores is handled by default again. setUpProcess changes the
// process for good, so each case runs in a test process of its own.
TEST(RunCommandLinux, ASignalThatOurStarterIgnoredStaysIgnoredForTheStartedProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::vector<int> ignoredByOurStarter;
        const char* told;
    };
    const Case cases[] = {
        {{}, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n"},
        {{SIGXFSZ}, "SigBlk:\t0000000000000000\nSigIgn:\t0000000001000000\n"},
        {{SIGPIPE, SIGXFSZ}, "SigBlk:\t0000000000000000\nSigIgn:\t0000000001001000\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                for (int number = 1; number < NSIG; ++number) {
                    signal(number, SIG_DFL); // also SIGPROF, which the death test ignores
                }
                for (const int number : c.ignoredByOurStarter) {
                    signal(number, SIG_IGN);
                }
                const char* const argv[] = {"wvarostart"};
                setUpProcess(1, argv);
                std::fputs(signalsOfAStartedProgram().value_or("not started").c_str(), stderr);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), ::testing::HasSubstr(c.told));
    }
}

TEST(RunCommandLinux, AProgramThatCannotBeExecutedIsReported) {
    test::ScratchWorld world;
    world.writeFile("broken.exe", "not a program");
    fs::permissions(world.hostPath() / "broken.exe", fs::perms::owner_all);
    EXPECT_FALSE(runCommand("BROKEN"));
    world.writeFile("plain.exe", "#!/bin/sh\n");
    EXPECT_FALSE(runCommand("PLAIN")); // not executable
}

TEST(WindowCaptionLinux, PublishedCaptionIsFoundWhileItLives) {
    test::ScratchWorld world;
    {
        PublishedCaption published(" Varo-Serial-Converter - 1.0-17.01.10-Build001");
        EXPECT_TRUE(topLevelWindowExists(" Varo-Serial-Converter - 1.0-17.01.10-Build001"));
        EXPECT_TRUE(topLevelWindowExists(" VARO-SERIAL-CONVERTER - 1.0-17.01.10-build001"));
        EXPECT_FALSE(topLevelWindowExists(" Varo-Serial-Converter - 1.0-17.01.10-Build002"));
        EXPECT_FALSE(topLevelWindowExists(" Varo-Serial-Converter - 1.0-17.01.10-Build00"));

        PublishedCaption moved = std::move(published);
        EXPECT_TRUE(topLevelWindowExists(" Varo-Serial-Converter - 1.0-17.01.10-Build001"));
    }
    EXPECT_FALSE(topLevelWindowExists(" Varo-Serial-Converter - 1.0-17.01.10-Build001"));
}

// A second process sees the caption while the first lives, and no longer once it has died
// without taking its entry away.
TEST(WindowCaptionLinux, CaptionOfAnotherProcessCountsUntilItDies) {
    test::ScratchWorld world;
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(release[1]);
        PublishedCaption published("Other Process Window");
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) {
            _exit(1);
        }
        pollfd released{release[0], POLLIN, 0}; // end of file: go
        poll(&released, 1, 20'000);
        _exit(0); // as in a crash: the entry is not taken away
    }
    close(ready[1]);
    close(release[0]);
    pollfd wait{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 10'000), 1);
    EXPECT_TRUE(topLevelWindowExists("Other Process Window"));

    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    EXPECT_FALSE(topLevelWindowExists("Other Process Window"));
    EXPECT_TRUE(fs::is_empty(world.hostPath() / "run" / "windows")); // the stale entry is gone
}

TEST(WindowCaptionLinux, EntryOfAnEarlierProcessWithTheSameIdDoesNotCount) {
    test::ScratchWorld world;
    PublishedCaption own("Anything"); // creates run/windows
    world.writeFile("run/windows/" + std::to_string(getpid()) + "-1-0", "Earlier Window");
    EXPECT_FALSE(topLevelWindowExists("Earlier Window"));
}

// An entry that says a process of ours with the caption lives: this very process.
std::string liveEntryName() {
    return std::to_string(getpid()) + "-" +
           std::to_string(*linux_host::processStartTime(getpid())) + "-999";
}

// Anyone who may write run/windows could plant an entry that keeps the converter from starting:
// there nothing counts, and nothing is published.
TEST(WindowCaptionLinux, ADirectoryOthersMayWriteIsNotBelieved) {
    test::ScratchWorld world;
    world.writeFile("run/windows/" + liveEntryName(), "Planted Window");
    fs::permissions(world.hostPath() / "run" / "windows", fs::perms::all);

    EXPECT_FALSE(topLevelWindowExists("Planted Window"));
    try {
        InstanceClaim::claim("Planted Window");
        FAIL() << "a claim was made in a directory that others may write";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EPERM);
        EXPECT_NE(std::string(error.what()).find("no one else may write"), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(PublishedCaption("Planted Window"), std::system_error);
}

// Users are told apart only where ids can be given away, that is as root (as CI runs).
TEST(WindowCaptionLinux, AnEntryOfAnotherUserDoesNotCount) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give an entry to another user";
    }
    test::ScratchWorld world;
    const std::string name = liveEntryName();
    world.writeFile("run/windows/" + name, "Planted Window");
    const fs::path entry = world.hostPath() / "run" / "windows" / name;
    ASSERT_EQ(chown(entry.c_str(), 65534, 65534), 0);

    EXPECT_FALSE(topLevelWindowExists("Planted Window"));
    EXPECT_TRUE(InstanceClaim::claim("Planted Window"));
    EXPECT_TRUE(fs::exists(entry)); // not ours to remove either
}

// The caption cannot be published where this user may not write: the error gives that reason.
// Root may write anywhere, so the attempt runs in a child that has given root up.
TEST(WindowCaptionLinux, APublishingErrorNamesItsCause) {
    test::ScratchWorld world;
    PublishedCaption("Anything"); // makes run/windows
    const fs::path directory = world.hostPath() / "run" / "windows";
    const bool root = geteuid() == 0;
    if (root) {
        for (const auto& entry : fs::recursive_directory_iterator(world.hostPath())) {
            ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(chown(world.hostPath().c_str(), 65534, 65534), 0);
    }
    fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        try {
            PublishedCaption published("Some Window");
            _exit(1);
        } catch (const std::system_error& error) {
            const bool named =
                error.code().value() == EACCES &&
                std::string(error.what()).find("Permission denied") != std::string::npos;
            _exit(named ? 0 : 2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: published, 2: another error, 3: no user change";
}

} // namespace
} // namespace varo::platform
