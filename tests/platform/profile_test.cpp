// The profile functions as Windows documents them. The same tests run against the real functions
// under Wine and against our Linux implementation.
#include "platform/profile.hpp"

#include "platform/files.hpp"

#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace varo::platform::profile {
namespace {

using namespace std::string_literals;

class Profile : public ::testing::Test {
  protected:
    // Every file gets a name of its own: Windows may keep a file it has read in memory until
    // the file's time stamp changes, and two writes in one tick would keep the same stamp.
    Target iniWith(const std::string& bytes) {
        const std::string name = nextName();
        world.writeFile(name, bytes);
        return Target::file(world.windowsPath() + name);
    }
    Target freshIni() { return Target::file(world.windowsPath() + nextName()); }
    std::string bytesOf(const Target& target) const {
        return world.readFile(target.path->substr(world.windowsPath().size()));
    }
    bool exists(const Target& target) const {
        return std::filesystem::exists(world.hostPath() /
                                       target.path->substr(world.windowsPath().size()));
    }

    test::ScratchWorld world;

  private:
    std::string nextName() { return "test" + std::to_string(++files_) + ".ini"; }
    int files_ = 0;
};

TEST_F(Profile, SectionAndKeyNamesMatchWithoutRegardToCaseOrSurroundingBlanks) {
    const Target ini = iniWith("[Directories]\r\nDBFDirectory=G:\\VARO\\DATEN\r\n"
                               "[ Spaced ]\r\n  padded key  =  v  \r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    for (const Case& c :
         {Case{"Directories", "DBFDirectory", "G:\\VARO\\DATEN"},
          Case{"DIRECTORIES", "dbfdirectory", "G:\\VARO\\DATEN"},
          Case{"directories", "DbfDirectory", "G:\\VARO\\DATEN"}, Case{"Spaced", "padded key", "v"},
          Case{" SPACED ", " PADDED KEY", "v"}}) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(readString(ini, c.section, c.key, "missing", 1024), c.expected);
    }
}

TEST_F(Profile, WriteCreatesFileSectionAndKeyWithCrLfLines) {
    const Target ini = freshIni();
    EXPECT_TRUE(writeString(ini, "Sec", "Key", "Value"));
    EXPECT_TRUE(writeString(ini, "Sec", "Key2", "  lead and trail  "));
    EXPECT_TRUE(writeString(ini, "Other", "A", "1"));
    EXPECT_EQ(bytesOf(ini), "[Sec]\r\nKey=Value\r\nKey2=lead and trail\r\n[Other]\r\nA=1\r\n");
    EXPECT_EQ(readString(ini, "Sec", "Key2", "", 1024), "lead and trail");
}

TEST_F(Profile, WriteIntoAMissingDirectoryFails) {
    EXPECT_FALSE(
        writeString(Target::file(world.windowsPath() + "missing\\test.ini"), "S", "k", "v"));
}

TEST_F(Profile, WriteReplacesTheValueAndKeepsNamesCommentsAndUnknownLines) {
    const Target ini = iniWith("; top comment\r\n[Sec]\r\n; about Key\r\nKey=1\r\nnoequals\r\n"
                               "[Two]\r\nb=2\r\n");
    EXPECT_TRUE(writeString(ini, "SEC", "KEY", "2"));
    EXPECT_TRUE(writeString(ini, "sec", "new", "x"));
    EXPECT_TRUE(writeString(ini, "Third", "c", "3"));
    EXPECT_EQ(bytesOf(ini), "; top comment\r\n[Sec]\r\n; about Key\r\nKey=2\r\nnoequals\r\n"
                            "new=x\r\n[Two]\r\nb=2\r\n[Third]\r\nc=3\r\n");
}

TEST_F(Profile, WriteWithoutValueRemovesTheKeyWithoutKeyTheSection) {
    const Target ini = iniWith("[A]\r\nx=1\r\ny=2\r\n[B]\r\n; about B\r\nz=3\r\n[C]\r\nw=4\r\n");
    EXPECT_TRUE(writeString(ini, "a", "X", std::nullopt));
    EXPECT_TRUE(writeString(ini, "b", std::nullopt, std::nullopt));
    EXPECT_EQ(bytesOf(ini), "[A]\r\ny=2\r\n[C]\r\nw=4\r\n");
    EXPECT_EQ(readString(ini, "A", "x", "gone", 1024), "gone");
    EXPECT_EQ(readString(ini, "B", "z", "gone", 1024), "gone");

    const Target missing = freshIni();
    EXPECT_TRUE(writeString(missing, "A", "x", std::nullopt));
    EXPECT_TRUE(writeString(missing, "A", std::nullopt, std::nullopt));
    EXPECT_FALSE(exists(missing));
}

TEST_F(Profile, KeyListHoldsTheNamesEachWithItsNulAndIsCutToTheBuffer) {
    const Target ini = iniWith("[L]\r\nabc=1\r\n;comment=3\r\nnoequals\r\ndefg=2\r\n[Empty]\r\n");
    struct Case {
        std::size_t size;
        std::string expected;
    };
    for (const Case& c : {Case{1024, "abc\0defg\0"s}, Case{11, "abc\0defg\0"s},
                          Case{10, "abc\0defg"s}, Case{9, "abc\0def"s}, Case{7, "abc\0d"s},
                          Case{6, "abc\0"s}, Case{5, "abc"s}, Case{3, "a"s}, Case{2, ""s}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(readKeyNames(ini, "l", c.size), c.expected);
    }
    EXPECT_EQ(readKeyNames(ini, "Empty", 1024), "");
    EXPECT_EQ(readKeyNames(ini, "Missing", 1024), "");
}

TEST_F(Profile, IntegerReads) {
    const Target ini = iniWith("[I]\r\nm5=-5\r\ntw=12\r\nsp= 42\r\nqsp=\" 42\"\r\nhex=0x10\r\n"
                               "plus=+7\r\ntrail=12abc\r\nempty=\r\nword=abc\r\n"
                               "wrap=4294967296\r\nbig=2147483648\r\nnegHex=-0x10\r\n");
    struct Case {
        const char* key;
        std::uint32_t expected;
    };
    for (const Case& c :
         {Case{"m5", 4294967291u}, Case{"tw", 12}, Case{"sp", 42}, Case{"qsp", 42}, Case{"hex", 16},
          Case{"plus", 7}, Case{"trail", 12}, Case{"empty", 77}, Case{"word", 0}, Case{"wrap", 0},
          Case{"big", 2147483648u}, Case{"negHex", 4294967280u}, Case{"missing", 77}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(readInt(ini, "I", c.key, 77), c.expected);
    }
    EXPECT_EQ(readInt(ini, "I", "missing", -3), 4294967293u);
    EXPECT_EQ(readInt(freshIni(), "I", "tw", 5), 5u);
}

TEST_F(Profile, ValuesLoseSurroundingBlanksAndOnePairOfQuotes) {
    const Target ini = iniWith("[V]\r\nt=abc   \r\ntab=\tx\t\r\nq=\"abc\"\r\nsq='abc'\r\n"
                               "half=\"abc\r\nmix=\"abc'\r\ninner= \" a b \" \r\nqq=\"\"\r\n"
                               "q1=\"\r\nempty=\r\nctrlz=\x1A"
                               "x\x1A\r\n");
    struct Case {
        const char* key;
        const char* expected;
    };
    for (const Case& c :
         {Case{"t", "abc"}, Case{"tab", "x"}, Case{"q", "abc"}, Case{"sq", "abc"},
          Case{"half", "\"abc"}, Case{"mix", "\"abc'"}, Case{"inner", " a b "}, Case{"qq", ""},
          Case{"q1", "\""}, Case{"empty", ""}, Case{"ctrlz", "x"}, Case{"missing", "def"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(readString(ini, "V", c.key, "def", 1024), c.expected);
    }
}

TEST_F(Profile, DefaultsLoseTrailingBlanksAndValuesAreCutToTheBuffer) {
    const Target ini = iniWith("[V]\r\nt=abcdef\r\nq=\"abc\"\r\n");
    EXPECT_EQ(readString(ini, "V", "missing", "d  ", 1024), "d");
    EXPECT_EQ(readString(ini, "V", "missing", " ", 1024), " ");
    EXPECT_EQ(readString(ini, "V", "missing", "\"d\"", 1024), "d");
    EXPECT_EQ(readString(ini, "V", "t", "", 4), "abc");
    EXPECT_EQ(readString(ini, "V", "t", "", 1), "");
    EXPECT_EQ(readString(ini, "V", "q", "", 5), "abc");
    EXPECT_EQ(readString(ini, "V", "q", "", 3), "ab");
}

TEST_F(Profile, TheFirstOfEqualKeysAndOfEqualSectionsCounts) {
    const Target ini = iniWith("[D]\r\nk=first\r\nK=second\r\n[d]\r\nk=third\r\nonly2=yes\r\n");
    EXPECT_EQ(readString(ini, "d", "k", "", 1024), "first");
    EXPECT_EQ(readString(ini, "D", "only2", "none", 1024), "none");
    EXPECT_EQ(readKeyNames(ini, "d", 1024), "k\0K\0"s);
}

TEST_F(Profile, TextsEndAtTheirFirstNul) {
    const Target ini = freshIni();
    EXPECT_TRUE(writeString(ini, "S\0ignored"s, "k\0ignored"s, "v\0ignored"s));
    EXPECT_EQ(bytesOf(ini), "[S]\r\nk=v\r\n");
    EXPECT_EQ(readString(ini, "S\0x"s, "k\0y"s, "", 1024), "v");
}

TEST_F(Profile, AWriteWithALineBreakIsRefusedAndChangesNothing) {
    const Target ini = iniWith("[S]\r\nk=1\r\n");
    EXPECT_FALSE(writeString(ini, "S", "k", "x\r\n[Directories]\r\nDBFDirectory=C:\\"));
    EXPECT_FALSE(writeString(ini, "S", "k\nj", "1"));
    EXPECT_FALSE(writeString(ini, "S\r", "k", "1"));
    EXPECT_EQ(bytesOf(ini), "[S]\r\nk=1\r\n");
}

TEST_F(Profile, AUtf8FileWithByteOrderMarkIsReadAndWrittenAsUtf8) {
    const Target ini = iniWith("\xEF\xBB\xBF[B]\r\nk=\xC3\xA4\r\n");
    EXPECT_EQ(readString(ini, "B", "k", "", 1024), "\xE4");
    EXPECT_TRUE(writeString(ini, "B", "j", "\xE4"));
    EXPECT_EQ(bytesOf(ini), "\xEF\xBB\xBF[B]\r\nk=\xC3\xA4\r\nj=\xC3\xA4\r\n");
}

TEST_F(Profile, APlainFileNameMeansAFileInTheWindowsDirectory) {
    const std::string name = "VaroTest-" + std::to_string(std::random_device{}()) + ".ini";
    const std::string inWindows = windowsDirectory() + "\\" + name;
    EXPECT_TRUE(writeString(Target::file(name), "S", "k", "1"));
    EXPECT_EQ(readString(Target::file(inWindows), "S", "k", "", 1024), "1");
    EXPECT_FALSE(fileExists(world.windowsPath() + name));
    EXPECT_TRUE(eraseFile(inWindows));
}

// WIN.INI is shared by every test program under Wine: each test takes a section of its own.
class WinIni : public ::testing::Test {
  protected:
    ~WinIni() override { writeString(Target::winIni(), section, std::nullopt, std::nullopt); }
    test::ScratchWorld world;
    const std::string section = "VaroTest-" + std::to_string(std::random_device{}());
};

TEST_F(WinIni, ReadWriteAndRemoveLikeAPrivateFile) {
    const Target winIni = Target::winIni();
    EXPECT_TRUE(writeString(winIni, section, "Directory", "G:\\VARO"));
    EXPECT_TRUE(writeString(winIni, section, "Count", "-5"));
    EXPECT_EQ(readString(winIni, section, "DIRECTORY", "", 1024), "G:\\VARO");
    EXPECT_EQ(readInt(winIni, section, "count", 0), 4294967291u);
    EXPECT_EQ(readKeyNames(winIni, section, 1024), "Directory\0Count\0"s);
    EXPECT_TRUE(writeString(winIni, section, "Count", std::nullopt));
    EXPECT_EQ(readKeyNames(winIni, section, 1024), "Directory\0"s);
    EXPECT_TRUE(writeString(winIni, section, std::nullopt, std::nullopt));
    EXPECT_EQ(readString(winIni, section, "Directory", "gone", 1024), "gone");
}

} // namespace
} // namespace varo::platform::profile
