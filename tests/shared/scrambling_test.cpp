#include "shared/scrambling.hpp"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace varo::shared {
namespace {

TEST(Scrambling, EmptyTextStaysEmptyWhateverTheKey) {
    for (const std::string key : {"", "k", "Schl\xFCssel"}) {
        EXPECT_EQ(xCrypt("", key), "");
        EXPECT_EQ(xEncrypt("", key), "");
    }
}

// Scrambled texts are stored, so the constants and the order of the steps must never change.
TEST(Scrambling, KnownScrambledTexts) {
    struct Case {
        std::string text, key, scrambled;
    };
    const Case cases[] = {
        // Offsets 5 to 8 give 70 72 74 76; reversed 76 74 72 70; the first two lowered by 3 and
        // 5, the last by 7 as the third lies above the threshold: 73 69 72 63; then 'k' (107).
        {"ABCD", "k", "\xB4\xB0\xB3\xAA"},
        // 11 7 5 after offsets and reversal: 11 - 3 falls to the threshold and comes round from
        // the top of the codes above it (254); 7 and 5 are not above it.
        {std::string("\x01\x02\x05", 3), "", "\xFE\x07\x05"},
        // The last code, 5, is lowered by 7 among the codes up to the threshold: to 8.
        {std::string(1, '\0') + "ABC", "", "HDG\x08"},
        {"Feuerwehr", "Varo", "\xD7\xD5\xE7\xF5\xD6\xD3\xF3\xDF\x9F"},
    };
    for (const auto& [text, key, scrambled] : cases) {
        EXPECT_EQ(xCrypt(text, key), scrambled) << text;
        EXPECT_EQ(xEncrypt(scrambled, key), text) << text;
    }
}

TEST(Scrambling, KeyRepeatsAlongTheText) {
    const std::string text = "Leitstelle";
    const std::string withoutKey = xCrypt(text, "");
    const std::string withKey = xCrypt(text, "AB");
    ASSERT_EQ(withKey.size(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int keyCode = i % 2 == 0 ? 'A' : 'B';
        const int added =
            static_cast<unsigned char>(withKey[i]) - static_cast<unsigned char>(withoutKey[i]);
        EXPECT_EQ((added + 256) % 256, keyCode) << i;
    }
    EXPECT_EQ(xCrypt(text, std::string(1, '\0')), withoutKey);
}

void expectRoundTrip(const std::string& text, const std::string& key) {
    const std::string scrambled = xCrypt(text, key);
    ASSERT_EQ(scrambled.size(), text.size());
    ASSERT_EQ(xEncrypt(scrambled, key), text)
        << "length " << text.size() << ", key length " << key.size();
}

TEST(Scrambling, RoundTripIsExactForEveryTextOfOneOrTwoCharacters) {
    for (const std::string key : {"", "k", "\xFF\x01"}) {
        for (int a = 0; a < 256; ++a) {
            expectRoundTrip(std::string(1, static_cast<char>(a)), key);
            for (int b = 0; b < 256; ++b) {
                expectRoundTrip({static_cast<char>(a), static_cast<char>(b)}, key);
            }
        }
    }
}

// With three characters the third code is also the last one, which its own test decides on;
// with four the test code and the changed code differ. Both first characters run through every
// byte, which moves the test codes across the threshold.
TEST(Scrambling, RoundTripIsExactForThreeAndFourCharacterTexts) {
    for (const std::string tail : {"x", "xy"}) {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                expectRoundTrip(std::string{static_cast<char>(a), static_cast<char>(b)} + tail,
                                "Key");
            }
        }
    }
}

TEST(Scrambling, RoundTripIsExactForRandomTextsAndKeys) {
    std::mt19937 random(20100117);
    std::uniform_int_distribution<std::size_t> length(0, 300);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto randomText = [&] {
        std::string text(length(random), '\0');
        for (char& c : text) {
            c = static_cast<char>(byte(random));
        }
        return text;
    };
    for (int round = 0; round < 5000; ++round) {
        expectRoundTrip(randomText(), randomText());
    }
}

} // namespace
} // namespace varo::shared
