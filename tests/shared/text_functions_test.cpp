#include "shared/text_functions.hpp"

#include <gtest/gtest.h>
#include <string>

namespace varo::shared {
namespace {

TEST(GetToken, CountsRunsBetweenAnyOfTheDelimiters) {
    const struct {
        const char* text;
        int number;
        const char* delimiters;
        const char* token;
    } cases[] = {
        {",,a,,b,", 1, ",", "a"}, {",,a,,b,", 2, ",", "b"},  {",,a,,b,", 3, ",", ""},
        {",,a,,b,", 0, ",", "a"}, {",,a,,b,", -4, ",", "a"}, {"x; y", 1, " ;", "x"},
        {"x; y", 2, " ;", "y"},   {"", 1, ",", ""},          {",,,", 1, ",", ""},
        {"abc", 1, "", "abc"},    {"wort", 1, ",", "wort"},  {"ein zwei drei", 3, " ", "drei"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getToken(c.text, c.number, c.delimiters), c.token)
            << '"' << c.text << "\" " << c.number;
    }
}

TEST(Wandel, UmlautsBecomeTwoCapitalsAndTheRestUpperCase) {
    EXPECT_EQ(wandel("Feuerwehr 12"), "FEUERWEHR 12");
    EXPECT_EQ(wandel("M\xE4rz \xD6l Stra\xDF"
                     "e"),
              "MAERZ OEL STRASSE");
    EXPECT_EQ(wandel("\xE4\xF6\xFC\xC4\xD6\xDC\xDF"), "AEOEUEAEOEUESS");
    EXPECT_EQ(wandel("\xE9t\xE9"), "\xC9T\xC9"); // other letters: the platform's upper case
    EXPECT_EQ(wandel(""), "");
}

TEST(Umwandel, WorksOnOemTextAndWritesItToTheConsoleFirst) {
    testing::internal::CaptureStdout();
    const std::string result = umwandel("M\x84rz \x99l Stra\xE1"
                                        "e \x82t\x82");
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, "MAERZ OEL STRASSE \x90T\x90"); // é upper-cases to the OEM É
    EXPECT_NE(console.find("rz"), std::string::npos);
    EXPECT_EQ(umwandel("\x84\x94\x81\x8E\x99\x9A\xE1"), "AEOEUEAEOEUESS");
    // An OEM box-drawing character has no upper case and stays.
    EXPECT_EQ(umwandel("a\xC4"
                       "b"),
              "A\xC4"
              "B");
}

TEST(Makro, TheNumberTakesOnePlaceBelowTenElseTwo) {
    EXPECT_EQ(makro("ABT", 0), "ABT0");
    EXPECT_EQ(makro("ABT", 7), "ABT7");
    EXPECT_EQ(makro("ABT", 9), "ABT9");   // the last number of one place
    EXPECT_EQ(makro("ABT", 10), "ABT10"); // the first of two
    EXPECT_EQ(makro("ABT", 12), "ABT12");
    EXPECT_EQ(makro("EHR", 99), "EHR99");
    EXPECT_EQ(makro("ABT", 100), "ABT**");
    EXPECT_EQ(makro("ABT", -1), "ABT*");
}

TEST(Korr, GivesItsArgumentBack) {
    EXPECT_EQ(korr(std::string("x")), "x");
    EXPECT_EQ(korr(5), 5);
}

TEST(CharSwap, SwapsEachPairAndLeavesAnOddLastCharacter) {
    EXPECT_EQ(charSwap("abcde"), "badce");
    EXPECT_EQ(charSwap("ab"), "ba");
    EXPECT_EQ(charSwap("a"), "a");
    EXPECT_EQ(charSwap(""), "");
}

TEST(CharAdd, AddsTheKeyCodeModulo256) {
    EXPECT_EQ(charAdd("A\xFF", "\x01"), std::string("B\x00", 2));
    EXPECT_EQ(charAdd("abc", ""), "abc");
    EXPECT_EQ(charAdd("abc", "\x02zz"), "cde");
    EXPECT_EQ(charAdd(std::string("\x80", 1), "\x80"), std::string("\x00", 1));
    EXPECT_EQ(charAdd("", "k"), "");
}

TEST(FillZero, DropsBlanksAndDotsThenPadsOrCutsToTheLength) {
    EXPECT_EQ(fillZero("1.23", 6), "000123");
    EXPECT_EQ(fillZero(" 12 345 ", 3), "123");
    EXPECT_EQ(fillZero("", 2), "00");
    EXPECT_EQ(fillZero("123", 3), "123");
    EXPECT_EQ(fillZero("123", 0), "");
    EXPECT_EQ(fillZero("12", -1), "");
}

TEST(NotNumeric, AnyCharacterOutsideTheDigits) {
    EXPECT_FALSE(notNumeric("0815"));
    EXPECT_TRUE(notNumeric("08 15"));
    EXPECT_FALSE(notNumeric(""));
    EXPECT_TRUE(notNumeric("12a"));
    EXPECT_TRUE(notNumeric("/"));
    EXPECT_TRUE(notNumeric(":"));
    EXPECT_TRUE(notNumeric("1\xB2")); // a superscript two is no digit
}

} // namespace
} // namespace varo::shared
