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
    EXPECT_EQ(ansi2Oem("\x80"), "?"); // the euro sign has no place in 850
    EXPECT_EQ(oem2Ansi("\xC9"), "?"); // a box-drawing corner has none in 1252
    EXPECT_EQ(ansi2Oem("a\x81\x8D\x8F\x90\x9Dz"), "a?????z"); // bytes 1252 leaves undefined
}

// Each upper byte 0x80 to 0xFF of one page as the other page writes it, '?' where the other page
// lacks the character (or the first page leaves the byte undefined). Made once with python3's
// strict codecs, independent of our tables:
//   for b in range(0x80, 0x100):
//       try: out = bytes([b]).decode(source).encode(target)
//       except UnicodeError: out = b"?"
// Windows converts the same way when it uses no best-fit characters (the Win32 test).
const std::string oem850To1252 = "\xC7\xFC\xE9\xE2\xE4\xE0\xE5\xE7\xEA\xEB\xE8\xEF\xEE\xEC\xC4\xC5"
                                 "\xC9\xE6\xC6\xF4\xF6\xF2\xFB\xF9\xFF\xD6\xDC\xF8\xA3\xD8\xD7\x83"
                                 "\xE1\xED\xF3\xFA\xF1\xD1\xAA\xBA\xBF\xAE\xAC\xBD\xBC\xA1\xAB\xBB"
                                 "\x3F\x3F\x3F\x3F\x3F\xC1\xC2\xC0\xA9\x3F\x3F\x3F\x3F\xA2\xA5\x3F"
                                 "\x3F\x3F\x3F\x3F\x3F\x3F\xE3\xC3\x3F\x3F\x3F\x3F\x3F\x3F\x3F\xA4"
                                 "\xF0\xD0\xCA\xCB\xC8\x3F\xCD\xCE\xCF\x3F\x3F\x3F\x3F\xA6\xCC\x3F"
                                 "\xD3\xDF\xD4\xD2\xF5\xD5\xB5\xFE\xDE\xDA\xDB\xD9\xFD\xDD\xAF\xB4"
                                 "\xAD\xB1\x3F\xBE\xB6\xA7\xF7\xB8\xB0\xA8\xB7\xB9\xB3\xB2\x3F\xA0";
const std::string ansi1252To850 =
    "\x3F\x3F\x3F\x9F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F"
    "\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F"
    "\xFF\xAD\xBD\x9C\xCF\xBE\xDD\xF5\xF9\xB8\xA6\xAE\xAA\xF0\xA9\xEE"
    "\xF8\xF1\xFD\xFC\xEF\xE6\xF4\xFA\xF7\xFB\xA7\xAF\xAC\xAB\xF3\xA8"
    "\xB7\xB5\xB6\xC7\x8E\x8F\x92\x80\xD4\x90\xD2\xD3\xDE\xD6\xD7\xD8"
    "\xD1\xA5\xE3\xE0\xE2\xE5\x99\x9E\x9D\xEB\xE9\xEA\x9A\xED\xE8\xE1"
    "\x85\xA0\x83\xC6\x84\x86\x91\x87\x8A\x82\x88\x89\x8D\xA1\x8C\x8B"
    "\xD0\xA4\x95\xA2\x93\xE4\x94\xF6\x9B\x97\xA3\x96\x81\xEC\xE7\x98";

TEST(Text, EveryUpperByteConvertsBothWaysAsTheReferenceTable) {
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(oem2Ansi(byte), oem850To1252.substr(b - 0x80, 1)) << "OEM byte " << b;
        EXPECT_EQ(ansi2Oem(byte), ansi1252To850.substr(b - 0x80, 1)) << "ANSI byte " << b;
    }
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
    EXPECT_EQ(upper("d:\\varo\\m\xFC"
                    "ller"),
              "D:\\VARO\\M\xDC"
              "LLER");
    EXPECT_EQ(lower("\xC4"
                    "B"),
              "\xE4"
              "b");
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
