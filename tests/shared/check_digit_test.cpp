#include "shared/check_digit.hpp"

#include <gtest/gtest.h>

namespace varo::shared {
namespace {

TEST(Modulo11, ComputesTheCheckCharacterOfTheDigits) {
    EXPECT_EQ(modulo11("12345678901"), "8");
    EXPECT_EQ(modulo11("12345678902"), "6");
    EXPECT_EQ(modulo11("12345678900"), "0"); // check value 10
    EXPECT_EQ(modulo11("12345678905"), "0"); // remainder 0
    EXPECT_EQ(modulo11("6"), "0");           // check value 10
    EXPECT_EQ(modulo11("0"), "0");           // remainder 0
    EXPECT_EQ(modulo11(""), "0");
}

TEST(Modulo11, ACharacterThatIsNoDigitCountsZeroButTakesItsWeight) {
    EXPECT_EQ(modulo11("1.2"), modulo11("102"));
    EXPECT_NE(modulo11("1.2"), modulo11("12"));
    EXPECT_EQ(modulo11("1234567890x"), modulo11("12345678900"));
}

TEST(Modulo11, ChecksTheNumberFormWhateverTheSecondArgument) {
    struct Case {
        const char* number;
        bool valid;
    };
    const Case cases[] = {
        {"1.2345.678901.8", true},
        {"1.2345.678901.7", false},
        {"1.2345.678900.0", true},
        {"1.2345.678905.0", true},
        {"1.2345.678905.1", false},
        {" .    .      . ", true},
        {"", true},
        {"   ", true},
        {"1.2345", true}, // cut off: the 5 is a digit and the check character
        {"5", false},     // likewise; the digit 5 asks for check 0
    };
    for (const auto& [number, valid] : cases) {
        EXPECT_EQ(modulo11(number, true), valid) << '"' << number << '"';
        EXPECT_EQ(modulo11(number, false), valid) << '"' << number << '"';
    }
}

} // namespace
} // namespace varo::shared
