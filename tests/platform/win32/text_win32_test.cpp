#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <windows.h>

namespace varo::platform {
namespace {

// The byte of code page `to` for byte `from` of code page `from`, as Windows converts it;
// nothing when `to` does not hold the character.
std::optional<char> windowsRecode(unsigned char byte, UINT fromPage, UINT toPage) {
    const char in = static_cast<char>(byte);
    wchar_t wide = 0;
    if (MultiByteToWideChar(fromPage, MB_ERR_INVALID_CHARS, &in, 1, &wide, 1) != 1) {
        return std::nullopt;
    }
    char out = 0;
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(toPage, WC_NO_BEST_FIT_CHARS, &wide, 1, &out, 1, nullptr,
                            &usedDefault) != 1 ||
        usedDefault) {
        return std::nullopt;
    }
    return out;
}

TEST(TextWin32, CodePageConversionsAgreeWithWindows) {
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const auto ansi = windowsRecode(static_cast<unsigned char>(b), 850, 1252);
        EXPECT_EQ(oem2Ansi(byte), ansi ? std::string(1, *ansi) : "?") << "OEM byte " << b;
        const auto oem = windowsRecode(static_cast<unsigned char>(b), 1252, 850);
        EXPECT_EQ(ansi2Oem(byte), oem ? std::string(1, *oem) : "?") << "ANSI byte " << b;
    }
}

TEST(TextWin32, CaseAgreesWithWindows) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page here is " << GetACP() << ", not 1252";
    }
    for (int b = 1; b < 0x100; ++b) {
        const char c = static_cast<char>(b);
        if (!IsCharAlphaA(c)) {
            continue;
        }
        char upperByte = c;
        CharUpperBuffA(&upperByte, 1);
        EXPECT_EQ(upper(std::string(1, c)), std::string(1, upperByte)) << "byte " << b;
        char lowerByte = c;
        CharLowerBuffA(&lowerByte, 1);
        EXPECT_EQ(lower(std::string(1, c)), std::string(1, lowerByte)) << "byte " << b;
    }
}

} // namespace
} // namespace varo::platform
