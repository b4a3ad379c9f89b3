#pragma once
// Control characters made readable for log lines, and the exclusive-or check character.
#include <string>
#include <string_view>

namespace varo::serial {

// The text with every character below 32, and 127, written as a bracketed name: [STX], [CR],
// [LF], [PAD2] ..., or the code right-aligned in two places ([ 4], [27]). Codes 32 to 126 and
// 128 to 255 stay as they are.
std::string klartext(std::string_view text);

// One character: the exclusive or of the codes of all characters of the text (0 when empty).
char cxor(std::string_view text);

} // namespace varo::serial
