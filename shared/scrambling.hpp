#pragma once
// The suite's scrambler for stored texts. A text scrambled with a key comes back exactly,
// byte for byte, when unscrambled with the same key; the scrambled text has the same length.
// Texts and keys are 8-bit texts of any length, the empty ones included.
#include <string>
#include <string_view>

namespace varo::shared {

std::string xCrypt(std::string_view text, std::string_view key);
std::string xEncrypt(std::string_view scrambled, std::string_view key);

} // namespace varo::shared
