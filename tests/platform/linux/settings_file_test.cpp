// The Linux settings store file: what admins read and write, and two programs writing at once.
#include "platform/settings.hpp"

#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace varo::platform {
namespace {

class SettingsFile : public ::testing::Test {
  protected:
    void writeStore(const std::string& text) { world.writeFile("settings.reg", text); }
    std::string store() const { return world.readFile("settings.reg"); }
    test::ScratchWorld world;
};

TEST_F(SettingsFile, AFreshStoreIsWrittenInTheDocumentedForm) {
    ASSERT_TRUE(setRTRegInt("VaroSerial", "Baudrate", 9600));
    ASSERT_TRUE(setRTRegString("VaroSerial", "SerialPort", "Com2"));
    ASSERT_TRUE(setRTRegInt("Varo-Starter", "X-Pos", 10));
    EXPECT_EQ(store(), "; Varo settings store. Edit only while no Varo program runs; the format is "
                       "described in the README (The Linux build for admins).\n"
                       "\n"
                       "[VaroSerial]\n"
                       "\"Baudrate\"=9600\n"
                       "\"SerialPort\"=\"Com2\"\n"
                       "\n"
                       "[Varo-Starter]\n"
                       "\"X-Pos\"=10\n");
}

TEST_F(SettingsFile, AnAdminWrittenFileIsRead) {
    writeStore("# written by hand\r\n"
               "[VaroSerial]\r\n"
               "  Baudrate = 19200\r\n"
               "\"SerialPort\" = \"Com\\x33\"\r\n"
               "\"Greeting\"=\"Gr\xC3\xBC\xC3\x9F"
               "e \\\"du\\\"\"\r\n"
               "\"Path\"=\"C:\\\\VARO\\\\\"\r\n"
               "Broken=12abc\r\n"
               "[Other]\r\n"
               "Baudrate=1\r\n");
    EXPECT_EQ(queryRTRegInt("varoserial", "BAUDRATE"), 19200u);
    EXPECT_EQ(queryRTRegString("VaroSerial", "SerialPort"), "Com3");
    EXPECT_EQ(queryRTRegString("VaroSerial", "Greeting"), "Gr\xFC\xDF"
                                                          "e \"du\"");
    EXPECT_EQ(queryRTRegString("VaroSerial", "Path"), "C:\\VARO\\");
    EXPECT_EQ(queryRTRegInt("VaroSerial", "Broken"), 0u);
    EXPECT_EQ(queryRTRegString("VaroSerial", "Broken"), "");
    EXPECT_EQ(queryRTRegInt("Other", "Baudrate"), 1u);
}

TEST_F(SettingsFile, AWriteChangesOnlyItsOwnLine) {
    const std::string before = "; hand-made\n"
                               "[VaroSerial]\n"
                               "Baudrate = 19200\n"
                               "not a value\n"
                               "\n"
                               "[Other]\n"
                               "X=1\n";
    writeStore(before);
    ASSERT_TRUE(setRTRegInt("VaroSerial", "BAUDRATE", 9600));
    ASSERT_TRUE(setRTRegString("VaroSerial", "Parity", "None"));
    EXPECT_EQ(store(), "; hand-made\n"
                       "[VaroSerial]\n"
                       "\"Baudrate\"=9600\n"
                       "not a value\n"
                       "\"Parity\"=\"None\"\n"
                       "\n"
                       "[Other]\n"
                       "X=1\n");
}

TEST_F(SettingsFile, ControlCharactersAreEscapedAndEveryByteComesBack) {
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    ASSERT_TRUE(setRTRegString("Sub]key", "Na\"me=", everyByte));
    const std::string text = store();
    for (const char c : text) {
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
    }
    EXPECT_NE(text.find("\"Na\\\"me=\"=\"\\x01"), std::string::npos);
    EXPECT_EQ(queryRTRegString("sub]KEY", "na\"ME="), everyByte);
}

// Texts with backslashes and quotes, written by the store and read back from its file: a
// backslash or quote written bare would be taken for an escape or the text's end.
TEST_F(SettingsFile, TextsWithBackslashesAndQuotesComeBackAsWritten) {
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    const std::string values[] = {
        "\\\\.\\COM10", "C:\\VARO\\", "\"", "Com2\\", "\\", "\\\"", "\\x41", "\"\"", everyByte,
    };
    for (std::size_t i = 0; i < std::size(values); ++i) {
        ASSERT_TRUE(setRTRegString("VaroSerial", "Text" + std::to_string(i), values[i]));
    }
    // Each query reads the file afresh, as another program would.
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(queryRTRegString("VaroSerial", "Text" + std::to_string(i)), values[i]) << i;
    }
}

TEST_F(SettingsFile, ADamagedSubkeyLineEndsTheSubkeyBeforeIt) {
    writeStore("[A]\nx=1\n[Broken\ny=2\n");
    EXPECT_EQ(queryRTRegInt("A", "x"), 1u);
    EXPECT_EQ(queryRTRegInt("A", "y"), 0u);
}

TEST_F(SettingsFile, AStoreThatCannotBeReadIsNotReplaced) {
    std::filesystem::create_directory(world.hostPath() / "settings.reg");
    EXPECT_FALSE(setRTRegInt("VaroSerial", "Baudrate", 9600));
    EXPECT_TRUE(std::filesystem::is_directory(world.hostPath() / "settings.reg"));
}

// A store this user may not read, in a folder where the user could replace it: a write is refused
// and the store keeps every byte, the port and the baud rate with it. Root reads any file, so the
// write runs in a child that has given root up.
TEST_F(SettingsFile, AStoreThisUserMayNotReadIsNotReplaced) {
    const std::string before = "[VaroSerial]\n\"SerialPort\"=\"Com2\"\n\"Baudrate\"=19200\n";
    writeStore(before);
    const std::filesystem::path file = world.hostPath() / "settings.reg";
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(world.hostPath().c_str(), 65534, 65534), 0); // the folder stays writable
    }
    std::filesystem::permissions(file, std::filesystem::perms::none);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        if (open(file.c_str(), O_RDONLY) >= 0) {
            _exit(4);
        }
        _exit(setRTRegInt("VaroSerial", "Baudrate", 9600) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: the write was taken, 3: no user change, 4: the store was readable";
    EXPECT_EQ(store(), before);
}

// A writer that crashed before its rename left its temporary file; the next write clears it
// away, but not the file of a process that still runs and may be writing.
TEST_F(SettingsFile, TemporaryFilesOfEndedWritersAreRemoved) {
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string left = ".settings.reg." + std::to_string(ended) + ".3.tmp";
    const std::string running = ".settings.reg.1.0.tmp"; // init runs as long as the machine
    const std::string otherFile = ".VARO.INI." + std::to_string(ended) + ".0.tmp";
    for (const std::string& name : {left, running, otherFile}) {
        world.writeFile(name, "partial");
    }

    ASSERT_TRUE(setRTRegInt("VaroSerial", "Baudrate", 9600));
    EXPECT_FALSE(std::filesystem::exists(world.hostPath() / left));
    EXPECT_TRUE(std::filesystem::exists(world.hostPath() / running));
    EXPECT_TRUE(std::filesystem::exists(world.hostPath() / otherFile));
}

// Each process writes names of its own; a write that worked on a stale copy of the file would
// drop the other's names.
TEST_F(SettingsFile, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int perWriter = 40;
    const auto writeSeries = [](const std::string& prefix) {
        bool ok = true;
        for (int i = 0; i < perWriter; ++i) {
            ok = setRTRegInt("Race", prefix + std::to_string(i), static_cast<std::uint32_t>(i)) &&
                 ok;
        }
        return ok;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(writeSeries("B") ? 0 : 1);
    }
    const bool parentOk = writeSeries("A");

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the second writer did not finish";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(parentOk);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int i = 0; i < perWriter; ++i) {
        EXPECT_EQ(queryRTRegInt("Race", "A" + std::to_string(i)), static_cast<std::uint32_t>(i));
        EXPECT_EQ(queryRTRegInt("Race", "B" + std::to_string(i)), static_cast<std::uint32_t>(i));
    }
}

} // namespace
} // namespace varo::platform
