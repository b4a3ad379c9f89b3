#include "shared/bit_fields.hpp"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace varo::shared {
namespace {

// A field of the given length holding only the given bits of the given character (from 1).
std::string fieldWith(std::size_t length, std::size_t character, unsigned char bits) {
    std::string field(length, '\0');
    field[character - 1] = static_cast<char>(bits);
    return field;
}

TEST(AskBit, EdgesOfTheFirstCharacters) {
    struct Case {
        int bitNumber;
        std::string field;
        bool set;
    };
    const Case cases[] = {
        {1, "\x01", true},
        {1, "\xFE", false},
        {8, "\x80", true},
        {8, "\x7F", false},
        {9, "\xFF", false}, // beyond the end of a one-character field
        {9, std::string("\x00\x01", 2), true},
        {0, "\xFF", false},
        {-1, "\xFF\xFF", false},
        {-9, "\xFF\xFF", false},
        {1, "", false},
    };
    for (const auto& [bitNumber, field, set] : cases) {
        EXPECT_EQ(askBit(bitNumber, field), set) << bitNumber;
    }
}

TEST(AskBit, Bit256IsTheTopBitOfTheLastCharacterOfTheSelectionField) {
    EXPECT_TRUE(askBit(256, fieldWith(32, 32, 0x80)));
    EXPECT_FALSE(askBit(256, fieldWith(32, 32, 0x7F)));
    EXPECT_TRUE(askBit(255, fieldWith(32, 32, 0x40)));
    EXPECT_FALSE(askBit(257, std::string(32, '\xFF')));
}

TEST(AskBit, BitsUpTo808AddressEightBitsPerCharacter) {
    for (int n = 1; n <= 808; ++n) {
        const auto character = static_cast<std::size_t>((n - 1) / 8 + 1);
        const auto bits = static_cast<unsigned char>(1 << ((n - 1) % 8));
        const std::string field = fieldWith(101, character, bits);
        ASSERT_TRUE(askBit(n, field)) << n;
        ASSERT_FALSE(askBit(n - 1, field)) << n;
        ASSERT_FALSE(askBit(n + 1, field)) << n;
    }
}

TEST(AskBit, From809OnTheDivisorShiftsTheSplit) {
    const std::string allSet(200, '\xFF');
    EXPECT_TRUE(askBit(808, allSet));  // character 101, bit 8
    EXPECT_FALSE(askBit(809, allSet)); // character 101, bit 9: no such bit
    EXPECT_TRUE(askBit(810, fieldWith(200, 102, 0x02)));
    EXPECT_FALSE(askBit(1617, allSet)); // character 202, bit 9
}

TEST(IsBit, OnlyBitsOneToEightExist) {
    EXPECT_TRUE(isBit(255, 1));
    EXPECT_TRUE(isBit(255, 8));
    EXPECT_FALSE(isBit(255, 9));
    EXPECT_FALSE(isBit(255, 0));
    EXPECT_FALSE(isBit(255, -1));
    EXPECT_TRUE(isBit(0x80, 8));
    EXPECT_FALSE(isBit(0x80, 7));
    EXPECT_FALSE(isBit(0x100, 8));
}

TEST(NumXor, SetsMaskBitsUnlessAllAreSetThenClearsThem) {
    struct Case {
        int value, mask, result;
    };
    const Case cases[] = {
        {5, 4, 1},
        {1, 4, 5},
        {6, 3, 7},
        {7, 3, 4},
        {0x105, 1, 4},
        {0x1FF, 0, 255},
        {-1, 1, 254},
        {0, INT_MIN, INT_MIN},
        {INT_MIN, INT_MIN, INT_MIN},
    };
    for (const auto& [value, mask, result] : cases) {
        EXPECT_EQ(numXor(value, mask), result) << value << " with " << mask;
    }
}

TEST(NumXor, OneBitMaskTogglesThatBitOfEveryByte) {
    for (int value = 0; value < 256; ++value) {
        for (int bit = 0; bit < 8; ++bit) {
            ASSERT_EQ(numXor(value, 1 << bit), value ^ (1 << bit)) << value << " bit " << bit;
        }
    }
}

} // namespace
} // namespace varo::shared
