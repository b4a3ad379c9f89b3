#include "platform/text.hpp"

#include <gtest/gtest.h>

namespace varo::platform {
namespace {

TEST(Text, OemAndAnsiCarryGermanLettersBothWays) {
    const std::string ansi = "\xC4\xD6\xDC\xE4\xF6\xFC\xDF"; // ÄÖÜäöüß in 1252
    const std::string oem = "\x8E\x99\x9A\x84\x94\x81\xE1";  // the same in 850
    EXPECT_EQ(ansi2Oem(ansi), oem);
    EXPECT_EQ(oem2Ansi(oem), ansi);
    EXPECT_EQ(ansi2Oem("Varo 1.0"), "Varo 1.0");
}

TEST(Text, CharactersMissingFromTheTargetPageBecomeQuestionMarks) {
    EXPECT_EQ(ansi2Oem("\x80"), "?");   // the euro sign has no place in 850
    EXPECT_EQ(oem2Ansi("\xC9"), "?");   // a box-drawing corner has none in 1252
    EXPECT_EQ(ansi2Oem("a\x81\x8D\x8F\x90\x9Dz"), "a?????z"); // bytes 1252 leaves undefined
}

TEST(Text, Utf8RoundTripOfEveryDefinedAnsiByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);
    EXPECT_EQ(ansiToUtf8("\x80\xE4"), "\xE2\x82\xAC\xC3\xA4");
    EXPECT_EQ(utf8ToAnsi("\xE2\x98\x83"), "?"); // a snowman is not in 1252
}

TEST(Text, CaseOfGermanLetters) {
    EXPECT_EQ(upper("d:\\varo\\m\xFC" "ller"), "D:\\VARO\\M\xDC" "LLER");
    EXPECT_EQ(lower("\xC4" "B"), "\xE4" "b");
    EXPECT_EQ(upper("\xDF"), "\xDF"); // ß has no upper-case form in 1252
    EXPECT_TRUE(equalsIgnoreCase("X-POS", "x-Pos"));
    EXPECT_FALSE(equalsIgnoreCase("X-POS", "X-POS "));
}

TEST(Text, Trimming) {
    EXPECT_EQ(trimRight("  a b  "), "  a b");
    EXPECT_EQ(trimLeft("  a b  "), "a b  ");
    EXPECT_EQ(trim("   "), "");
}

} // namespace
} // namespace varo::platform
