#include "shared/scrambling.hpp"

#include <algorithm>
#include <vector>

namespace varo::shared {

namespace {

// The scrambler's constants. Texts scrambled by the suite's programs must stay readable, so
// these never change.
constexpr int lengthCap = 64;   // the position offsets grow with the length up to this base
constexpr int wrapAmount = 256; // every code step is an addition modulo 256
constexpr int adjustmentThreshold = 9;
constexpr int firstAdjustment = 3;
constexpr int secondAdjustment = 5;
constexpr int thirdAdjustment = 7;

using Codes = std::vector<int>;

Codes codesOf(std::string_view text) {
    Codes codes;
    codes.reserve(text.size());
    for (const char c : text) {
        codes.push_back(static_cast<unsigned char>(c));
    }
    return codes;
}

std::string textOf(const Codes& codes) {
    std::string text;
    text.reserve(codes.size());
    for (const int code : codes) {
        text += static_cast<char>(code);
    }
    return text;
}

// Brings a code back into 0 to 255, as often wrapped as it takes: long texts have position
// offsets of 256 and more, so one wrap is not always enough.
int wrapped(int code) {
    return (code % wrapAmount + wrapAmount) % wrapAmount;
}

// Moves a code by delta without letting it cross the adjustment threshold: codes at or below
// it cycle through 0 to the threshold, codes above it through the rest up to 255. So every
// adjustment can be undone, and the threshold test that chose it answers the same afterwards.
int shiftedWithinSide(int code, int delta) {
    const bool above = code > adjustmentThreshold;
    const int low = above ? adjustmentThreshold + 1 : 0;
    const int size = above ? 255 - adjustmentThreshold : adjustmentThreshold + 1;
    return low + ((code - low + delta) % size + size) % size;
}

// Adds (sign 1) or takes away (sign -1) the codes of the key, repeated along the text.
void applyKey(Codes& codes, std::string_view key, int sign) {
    std::size_t j = 0;
    for (int& code : codes) {
        if (j >= key.size()) {
            j = 0;
        }
        const int keyCode = key.empty() ? 0 : static_cast<unsigned char>(key[j]);
        code = wrapped(code + sign * keyCode);
        ++j;
    }
}

// Adds (sign 1) or takes away (sign -1) the position offsets: the base and the position.
void applyPositionOffsets(Codes& codes, int sign) {
    const std::size_t base = std::min<std::size_t>(codes.size(), lengthCap);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto offset = static_cast<int>((base + i + 1) % wrapAmount); // position i + 1
        codes[i] = wrapped(codes[i] + sign * offset);
    }
}

// Lowers (sign -1) or raises (sign 1) the first two codes and the last by the adjustment
// amounts, each when its test code lies above the threshold. The third code is the test code
// for the last one. A text too short for a test code skips that adjustment.
void applyAdjustments(Codes& codes, int sign) {
    const std::size_t n = codes.size();
    if (n >= 1 && codes[0] > adjustmentThreshold) {
        codes[0] = shiftedWithinSide(codes[0], sign * firstAdjustment);
    }
    if (n >= 2 && codes[1] > adjustmentThreshold) {
        codes[1] = shiftedWithinSide(codes[1], sign * secondAdjustment);
    }
    if (n >= 3 && codes[2] > adjustmentThreshold) {
        codes[n - 1] = shiftedWithinSide(codes[n - 1], sign * thirdAdjustment);
    }
}

} // namespace

std::string xCrypt(std::string_view text, std::string_view key) {
    if (text.empty()) {
        return {};
    }
    Codes codes = codesOf(text);
    applyPositionOffsets(codes, 1);
    std::reverse(codes.begin(), codes.end());
    applyAdjustments(codes, -1);
    applyKey(codes, key, 1);
    return textOf(codes);
}

std::string xEncrypt(std::string_view scrambled, std::string_view key) {
    Codes codes = codesOf(scrambled);
    applyKey(codes, key, -1);
    applyAdjustments(codes, 1);
    std::reverse(codes.begin(), codes.end());
    applyPositionOffsets(codes, -1);
    return textOf(codes);
}

} // namespace varo::shared
