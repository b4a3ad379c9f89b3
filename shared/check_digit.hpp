#pragma once
// The modulus-11 check digit of the suite's eleven-digit numbers, written D.DDDD.DDDDDD.C.
#include <string>
#include <string_view>

namespace varo::shared {

// The check character of the digits, weighted 2, 3, 4, 5, 6, 7, 2, ... from the last one. The
// text is used as it is: a character that is not a digit counts 0 but still takes its weight, so
// callers pass the digits without dots.
std::string modulo11(std::string_view digits);

// Whether the check character at the end of a number in the form D.DDDD.DDDDDD.C fits its eleven
// digits; a blank number and the empty form " .    .      . " pass. Giving the second argument at
// all selects this check; its value is not looked at, so false checks just as true does.
bool modulo11(std::string_view number, bool check);

} // namespace varo::shared
